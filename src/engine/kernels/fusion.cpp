#include "engine/kernels/fusion.h"

#include <mutex>
#include <unordered_map>

namespace kelbrin::engine::kernels {

namespace {

std::mutex g_mutex;
std::unordered_map<const VipsImage*, Sharpening>& records()
{
    static std::unordered_map<const VipsImage*, Sharpening> all;
    return all;
}

void forget(VipsImage* image, void*)
{
    Sharpening gone; // released outside the lock
    {
        std::lock_guard lock(g_mutex);
        const auto it = records().find(image);
        if (it == records().end())
            return;
        gone = std::move(it->second);
        records().erase(it);
    }
}

} // namespace

std::optional<Sharpening> sharpeningBehind(const vips::VImage& image)
{
    std::lock_guard lock(g_mutex);
    const auto it = records().find(image.get_image());
    if (it == records().end())
        return std::nullopt;
    return it->second;
}

void rememberSharpening(VipsImage* output, const vips::VImage& source, const RowTables& after)
{
    {
        std::lock_guard lock(g_mutex);
        records()[output] = Sharpening { source, after };
    }
    g_signal_connect(output, "close", G_CALLBACK(forget), nullptr);
}

std::size_t sharpeningsRemembered()
{
    std::lock_guard lock(g_mutex);
    return records().size();
}

} // namespace kelbrin::engine::kernels
