#pragma once
// Process-wide set-up of the imaging engine.
#include "engine/boundary.h"
#include "engine/image.h"
#include <cstdint>
#include <functional>
#include <string>

namespace kelbrin::engine {

// Starts libvips once per process: disables its operation cache (a file rewritten
// under the same name must never come back as stale pixels) and points
// ImageMagick at our own policy (data/policy.xml next to the executable, in the
// install prefix or in the source tree) unless MAGICK_CONFIGURE_PATH is set
// already. Returns false with a message when libvips cannot start. Safe to call
// more than once.
//
// libvips' format modules (PDF, HEIF/AVIF, JPEG XL, the ImageMagick and slide
// loaders) take about 40 ms to load and link. `AtStart` loads them with
// libvips; `WhenNeeded` leaves them until the first file that is neither a
// JPEG nor a PNG is opened (see loadFormatModules()), which spares a batch of
// JPEGs and PNGs that time.
enum class FormatModules { AtStart, WhenNeeded };
Status initialise(const char* argv0, FormatModules modules = FormatModules::AtStart);

// Loads libvips' format modules unless they are loaded already. Once per
// process; safe from any thread.
void loadFormatModules();

// Where the warnings of the imaging libraries go (a damaged but readable
// file, a codec's remarks): by default nowhere, so that a user's terminal
// and the window's standard error stay quiet. Set before initialise();
// called from any thread, one warning at a time.
void setWarningSink(std::function<void(const std::string&)> sink);

// The libvips version as "major.minor.micro".
std::string libraryVersion();

// The folder whose policy.xml ImageMagick reads, empty when none was found.
std::string magickPolicyFolder();

// Loaders refuse images with more pixels than this (width x height), before
// decoding them. 250 megapixels unless changed; 0 means no limit.
void setPixelLimit(std::uint64_t pixels);
std::uint64_t pixelLimit();

// Worker threads per libvips pipeline (process-wide). A batch that runs one
// photo per core sets 1, so the cores go to photos rather than to tiles.
void setConcurrency(int threads);
int concurrency();

} // namespace kelbrin::engine
