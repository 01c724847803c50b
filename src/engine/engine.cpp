#include "engine/engine.h"

#include <vips/vips8>

#include <mutex>

namespace kelbrin::engine {

bool initialise(const char* argv0, std::string* error)
{
    static std::once_flag once;
    static bool ok = false;
    static std::string message;
    std::call_once(once, [&] {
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

}  // namespace kelbrin::engine
