#include "engine/engine.h"

#include <dlfcn.h>
#include <gmodule.h>
#include <malloc.h>
#include <vips/vips8>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kelbrin::engine {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kDefaultPixelLimit = 250'000'000;
std::atomic<std::uint64_t> g_pixelLimit { kDefaultPixelLimit };
std::string g_policyFolder;
std::once_flag g_modulesOnce;

// Where libvips keeps its format modules: a folder named after its major and
// minor version beside the libvips library this process runs with, so that an
// installed program finds them wherever that library is; the library folder
// libvips had when we were built if that cannot be told.
std::string moduleFolder()
{
    const std::string name
        = "vips-modules-" + std::to_string(vips_version(0)) + "." + std::to_string(vips_version(1));
    Dl_info library {};
    if (dladdr(reinterpret_cast<void*>(&vips_version), &library) != 0 && library.dli_fname) {
        std::error_code ec;
        const fs::path folder = fs::canonical(library.dli_fname, ec).parent_path() / name;
        if (!ec && fs::is_directory(folder, ec))
            return folder.string();
    }
    return std::string(KELBRIN_VIPS_LIBDIR) + "/" + name;
}

fs::path executableFolder(const char* argv0)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0)
        exe = fs::absolute(argv0, ec);
    return ec ? fs::path() : exe.parent_path();
}

// Where data/policy.xml lives: next to the executable (a build tree or a
// portable install), in the install prefix (from bin/ or lib/kelbrin/), or
// in the source tree.
std::string findPolicyFolder(const char* argv0)
{
    std::vector<fs::path> candidates;
    const fs::path exeDir = executableFolder(argv0);
    if (!exeDir.empty()) {
        candidates.push_back(exeDir / "data");
        candidates.push_back(exeDir.parent_path() / "data");
        candidates.push_back(exeDir.parent_path() / "share" / "kelbrin");
        // the window's program, in the package's folder under lib/
        candidates.push_back(exeDir.parent_path().parent_path() / "share" / "kelbrin");
    }
#ifdef KELBRIN_INSTALL_DATA_DIR
    candidates.emplace_back(KELBRIN_INSTALL_DATA_DIR);
#endif
#ifdef KELBRIN_SOURCE_DATA_DIR
    candidates.emplace_back(KELBRIN_SOURCE_DATA_DIR);
#endif
    for (const fs::path& dir : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(dir / "policy.xml", ec))
            return dir.string();
    }
    return {};
}

} // namespace

namespace {

std::mutex g_warningMutex;
std::function<void(const std::string&)> g_warningSink;

void passWarningOn(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer)
{
    std::lock_guard lock(g_warningMutex);
    if (g_warningSink)
        g_warningSink(std::string(domain ? domain : "") + ": " + (message ? message : ""));
}

} // namespace

void setWarningSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(g_warningMutex);
    g_warningSink = std::move(sink);
}

namespace {

void quietLibraryWarnings()
{
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    g_log_set_handler("VIPS", levels, passWarningOn, nullptr);
}

} // namespace

Status initialise(const char* argv0, FormatModules modules)
{
    static std::once_flag once;
    static bool ok = false;
    static std::string message;
    std::call_once(once, [&] {
        // glibc gives each new thread a heap of its own, up to eight per
        // core, and each keeps what its photos freed: a run's memory grew
        // with its photo count until every heap had held a photo (51 MB for
        // one 24 MP photo, 104 MB for 20, 124 MB for 200). One heap per core
        // is enough for threads that mostly compute.
        ::mallopt(M_ARENA_MAX, static_cast<int>(std::max(2U, std::thread::hardware_concurrency())));
        // ImageMagick reads its configuration path once, when libvips first
        // starts it, so this has to happen before anything is loaded.
        if (const char* preset = std::getenv("MAGICK_CONFIGURE_PATH"); preset && *preset) {
            g_policyFolder = preset;
        } else {
            g_policyFolder = findPolicyFolder(argv0);
            if (!g_policyFolder.empty())
                ::setenv("MAGICK_CONFIGURE_PATH", g_policyFolder.c_str(), 1);
        }
        // libvips looks for its modules under $VIPSHOME; a path that cannot
        // be a folder makes it find none. It also sets VIPSHOME itself, so
        // the variable goes again afterwards (child processes must not
        // inherit ours). A VIPSHOME set by the user names another libvips
        // installation: its modules are left to libvips.
        const bool later = modules == FormatModules::WhenNeeded && !std::getenv("VIPSHOME");
        if (later)
            ::setenv("VIPSHOME", "/dev/null", 1);
        quietLibraryWarnings();
        const int started = VIPS_INIT(argv0 ? argv0 : "kelbrin");
        if (later) {
            ::unsetenv("VIPSHOME");
        } else {
            std::call_once(g_modulesOnce, [] {}); // libvips has loaded them
        }
        if (started != 0) {
            message = vips_error_buffer();
            vips_error_clear();
            return;
        }
        vips_cache_set_max(0);
        ok = true;
    });
    if (!ok)
        return Status::failure(message, FailureKind::Internal);
    return {};
}

void loadFormatModules()
{
    std::call_once(g_modulesOnce, [] {
        // as libvips does at start-up: every module in the folder, never
        // unloaded (they register types)
        std::error_code ec;
        std::vector<std::string> paths;
        for (const fs::directory_entry& e : fs::directory_iterator(moduleFolder(), ec))
            if (e.path().extension() == "." G_MODULE_SUFFIX)
                paths.push_back(e.path().string());
        std::sort(paths.begin(), paths.end());
        for (const std::string& path : paths) {
            GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY);
            if (!module) {
                g_warning("unable to load \"%s\" -- %s", path.c_str(), g_module_error());
                continue;
            }
            g_module_make_resident(module);
        }
    });
}

std::string libraryVersion()
{
    return std::to_string(vips_version(0)) + "." + std::to_string(vips_version(1)) + "."
        + std::to_string(vips_version(2));
}

std::string magickPolicyFolder()
{
    return g_policyFolder;
}

void setPixelLimit(std::uint64_t pixels)
{
    g_pixelLimit.store(pixels);
}

std::uint64_t pixelLimit()
{
    return g_pixelLimit.load();
}

void setConcurrency(int threads)
{
    vips_concurrency_set(threads < 1 ? 1 : threads);
}

int concurrency()
{
    return vips_concurrency_get();
}

} // namespace kelbrin::engine
