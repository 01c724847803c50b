#pragma once
// Large memory pages for the window's photos.
//
// The window keeps a photo in memory after each step of its chain: tens of
// megabytes at 24 MP, hundreds at 150 MP, each written once as it is
// computed. Every 4 KB page of such a block costs a page fault when it is
// first written, and on a virtual machine those faults took longer than the
// filters themselves (a 24 MP exact preview: 1.27 s with 4 KB pages, 0.39 s
// with 2 MB ones). glibc's malloc asks the kernel for transparent huge pages
// for its large blocks when the tunable glibc.malloc.hugetlb is 1 (it
// matters where the kernel gives huge pages only to those who ask). Tunables
// are read once, as a program starts: the program that starts another puts
// the tunable into the environment it hands over, and the started program
// puts the environment back as it was, so that what it opens in turn (a web
// browser, a file manager) does not inherit it.
#include <cstdlib>
#include <string>

namespace kelbrin::largepages {

inline constexpr const char* kTunables = "GLIBC_TUNABLES";
inline constexpr const char* kTunable = "glibc.malloc.hugetlb=1";
// What GLIBC_TUNABLES held before the tunable was added ("" for nothing);
// present only between the two programs.
inline constexpr const char* kBefore = "KELBRIN_TUNABLES_BEFORE";

// Before exec: adds the tunable to this process' environment, after the
// user's own tunables; a user's own choice of the same tunable stands.
inline void askBeforeExec()
{
    if (std::getenv(kBefore))
        return;
    const char* own = std::getenv(kTunables);
    const std::string before = own ? own : "";
    ::setenv(kBefore, before.c_str(), 1);
    if (before.find("glibc.malloc.hugetlb") != std::string::npos)
        return;
    const std::string asked = before.empty() ? kTunable : before + ":" + kTunable;
    ::setenv(kTunables, asked.c_str(), 1);
}

// In the started program: puts GLIBC_TUNABLES back as it was before
// askBeforeExec(); true when the program was started that way.
inline bool settle()
{
    const char* before = std::getenv(kBefore);
    if (!before)
        return false;
    if (*before)
        ::setenv(kTunables, before, 1);
    else
        ::unsetenv(kTunables);
    ::unsetenv(kBefore);
    return true;
}

} // namespace kelbrin::largepages
