/*
 * Keeps one process-wide table, under one mutex, from each output image to what produced it.
 * rememberProducer adds the entry and hooks the image's close signal, whose handler erases it, so
 * producerOf finds only images not yet closed.
 */
#include "engine/kernels/fusion.h"

#include <mutex>
#include <unordered_map>

namespace kelbrin::engine::kernels {

namespace {

std::mutex g_mutex;
std::unordered_map<const VipsImage*, Producer>& records()
{
    static std::unordered_map<const VipsImage*, Producer> all;
    return all;
}

void forget(VipsImage* image, void*)
{
    Producer gone; // released outside the lock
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

std::optional<Producer> producerOf(const vips::VImage& image)
{
    std::lock_guard lock(g_mutex);
    const auto it = records().find(image.get_image());
    if (it == records().end())
        return std::nullopt;
    return it->second;
}

void rememberProducer(VipsImage* output, const Producer& producer)
{
    {
        std::lock_guard lock(g_mutex);
        // A second record for the same output replaces the first, while each call connects another
        // close handler; forget returns quietly once the record is already gone.
        records()[output] = producer;
    }
    g_signal_connect(output, "close", G_CALLBACK(forget), nullptr);
}

std::size_t producersRemembered()
{
    std::lock_guard lock(g_mutex);
    return records().size();
}

} // namespace kelbrin::engine::kernels
