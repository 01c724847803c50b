/*
 * Tells the pixel loops whether AVX2 may run: the processor's support, checked once, and a switch
 * any thread may flip.
 */
#include "engine/kernels/cpu.h"

#include <atomic>

namespace kelbrin::engine::kernels {

namespace {

std::atomic<bool> g_allowed { true };

} // namespace

bool useAvx2()
{
    static const bool present = __builtin_cpu_supports("avx2");
    return present && g_allowed.load(std::memory_order_relaxed);
}

void allowAvx2(bool allowed)
{
    g_allowed = allowed;
}

} // namespace kelbrin::engine::kernels
