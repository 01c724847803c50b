#include "engine/engine.h"

#include <vips/vips8>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace kelbrin::engine {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kDefaultPixelLimit = 250'000'000;
std::atomic<std::uint64_t> g_pixelLimit { kDefaultPixelLimit };
std::string g_policyFolder;

fs::path executableFolder(const char* argv0)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0)
        exe = fs::absolute(argv0, ec);
    return ec ? fs::path() : exe.parent_path();
}

// Where data/policy.xml lives: next to the executable (a build tree or a
// portable install), in the install prefix, or in the source tree.
std::string findPolicyFolder(const char* argv0)
{
    std::vector<fs::path> candidates;
    const fs::path exeDir = executableFolder(argv0);
    if (!exeDir.empty()) {
        candidates.push_back(exeDir / "data");
        candidates.push_back(exeDir.parent_path() / "data");
        candidates.push_back(exeDir.parent_path() / "share" / "kelbrin");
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

bool initialise(const char* argv0, std::string* error)
{
    static std::once_flag once;
    static bool ok = false;
    static std::string message;
    std::call_once(once, [&] {
        // ImageMagick reads its configuration path once, when libvips first
        // starts it, so this has to happen before anything is loaded.
        if (const char* preset = std::getenv("MAGICK_CONFIGURE_PATH"); preset && *preset) {
            g_policyFolder = preset;
        } else {
            g_policyFolder = findPolicyFolder(argv0);
            if (!g_policyFolder.empty())
                ::setenv("MAGICK_CONFIGURE_PATH", g_policyFolder.c_str(), 1);
        }
        if (VIPS_INIT(argv0 ? argv0 : "kelbrin") != 0) {
            message = vips_error_buffer();
            vips_error_clear();
            return;
        }
        vips_cache_set_max(0);
        ok = true;
    });
    if (!ok && error)
        *error = message;
    return ok;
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

} // namespace kelbrin::engine
