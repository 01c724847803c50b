#include "engine/tempfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <regex>

namespace kelbrin::engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = ".kbtmp-";

// This machine, as 8 hex digits of its name.
const std::string& hostTag()
{
    static const std::string tag = [] {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        std::uint32_t hash = 2166136261u; // FNV-1a
        for (const char* c = name; *c; ++c) {
            hash ^= static_cast<unsigned char>(*c);
            hash *= 16777619u;
        }
        char text[9];
        std::snprintf(text, sizeof text, "%08x", hash);
        return std::string(text);
    }();
    return tag;
}

const std::regex& pattern()
{
    static const std::regex re(R"(^\.kbtmp-([0-9a-f]{8})-([0-9]+)-[0-9a-f]{16}(\.[^.]*)?$)");
    return re;
}

bool processIsGone(long long pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

Result<std::string> createTemporaryBeside(const std::string& target)
{
    static std::atomic<unsigned> counter { 0 };
    const fs::path t(target);
    const fs::path folder = t.has_parent_path() ? t.parent_path() : fs::path(".");
    const std::string stem
        = kPrefix + hostTag() + "-" + std::to_string(static_cast<long long>(::getpid())) + "-";
    std::random_device random;
    for (int attempt = 0; attempt < 20; ++attempt) {
        char tag[17];
        std::snprintf(tag, sizeof tag, "%08x%08x", random(), counter.fetch_add(1));
        const fs::path temp = folder / (stem + tag + t.extension().string());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return temp.string();
        }
        if (errno != EEXIST)
            return Result<std::string>::failure(
                "cannot write in \"" + folder.string() + "\": " + std::strerror(errno));
    }
    return Result<std::string>::failure(
        "cannot create a temporary file in \"" + folder.string() + "\"");
}

bool isTemporaryName(const std::string& fileName)
{
    return std::regex_match(fileName, pattern());
}

int removeStaleTemporaries(const std::string& folder, std::time_t runStart)
{
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::smatch m;
        if (name.rfind(kPrefix, 0) != 0 || !std::regex_match(name, m, pattern()))
            continue;
        struct stat info { };
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_mtime >= runStart)
            continue;
        const bool abandoned = m[1].str() == hostTag()
            ? processIsGone(std::strtoll(m[2].str().c_str(), nullptr, 10))
            : info.st_mtime < runStart - 24 * 60 * 60;
        if (abandoned && ::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace kelbrin::engine
