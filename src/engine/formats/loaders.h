#pragma once
// The decoders behind load() and inspect() (load.h), and what they share; not
// part of the engine's interface.
//
// load.cpp decides how a file is decoded (its route) and looks the route up
// in one table: each route names the function that decodes the file and the
// one that reads its header for inspect(). The common finishing (8-bit sRGB,
// orientation, resolution, metadata) follows in load.cpp, whatever the route.
#include "engine/boundary.h"
#include "engine/load.h"
#include "engine/vipsimage.h"

#include <cstdint>
#include <span>
#include <string>

namespace kelbrin::engine::internal {

// How a file is decoded. The values index the route table.
enum class Route {
    Vips, // libvips' own loader for the file
    Raw, // camera raw through LibRaw
    Emf, // EMF through libemf2svg, drawn by libvips
    Magick, // ImageMagick through libvips
    Ilbm, // IFF ILBM and PBM, our own decoder
    Koala, // Koala Painter, our own decoder
    Count
};

struct Decision {
    Route route = Route::Vips;
    std::string loader; // libvips loader name, for Route::Vips
    std::string magick; // ImageMagick format prefix, for Route::Magick
};

// The decoded picture before the common finishing: any band format, any
// orientation.
using LoadFunction
    = Result<vips::VImage> (*)(const std::string& path, const Decision&, const LoadOptions&);
// What the header says, into `info`: at least the upright size; the pages,
// the date taken and the camera where the route knows them.
using InspectFunction = Status (*)(const std::string& path, const Decision&, DocumentInfo& info);

struct RouteInfo {
    Route route;
    const char* decoder; // what inspect() reports (the libvips route names its loader)
    LoadFunction load;
    InspectFunction inspect;
};

// Every route, in the order of Route.
std::span<const RouteInfo> loadRoutes();

// Refuses an image of more pixels than the limit. A file decoded at a
// reduction is refused by the pixels it decodes to, and named by its own
// size (`fileWidth` by `fileHeight`, when given).
Status checkPixelLimit(std::uint64_t width, std::uint64_t height, std::uint64_t fileWidth = 0,
    std::uint64_t fileHeight = 0);

// The picture turned by its EXIF orientation, when it has one.
vips::VImage upright(vips::VImage x);

// The decoders in files of their own (engine/formats/).
Result<vips::VImage> loadRaw(const std::string& path, const Decision&, const LoadOptions& o);
Status inspectRaw(const std::string& path, const Decision&, DocumentInfo& info);
Result<vips::VImage> loadEmf(const std::string& path, const Decision&, const LoadOptions& o);
Result<vips::VImage> loadMagick(const std::string& path, const Decision& d, const LoadOptions& o);
Status inspectMagick(const std::string& path, const Decision& d, DocumentInfo& info);

} // namespace kelbrin::engine::internal
