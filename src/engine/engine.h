#pragma once
// Process-wide set-up of the imaging engine.
#include <string>

namespace kelbrin::engine {

// Starts libvips once per process: disables its operation cache (a file rewritten
// under the same name must never come back as stale pixels) and points
// ImageMagick at our own policy. Returns false with a message when libvips
// cannot start. Safe to call more than once.
bool initialise(const char* argv0, std::string* error = nullptr);

// The libvips version as "major.minor.micro".
std::string libraryVersion();

}  // namespace kelbrin::engine
