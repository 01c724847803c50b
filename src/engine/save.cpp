/*
 * Holds the table of savers, one row per output-format name, each with its save function and the
 * kind of multipage document the format can also hold. It also looks a saver up by that name.
 */
#include "engine/save.h"

#include <iterator>

namespace kelbrin::engine {

namespace {

using D = DocumentKind;

constexpr SaverInfo kSavers[] = {
    { "bmp", &saveBmp, std::nullopt },
    { "gif", &saveGif, D::Gif },
    { "jp2", &saveJpeg2000, std::nullopt },
    { "j2c", &saveJpeg2000Codestream, std::nullopt },
    { "jpeg", &saveJpeg, std::nullopt },
    { "pdf", &savePdfPage, D::Pdf },
    { "png", &savePng, std::nullopt },
    { "tga", &saveTga, std::nullopt },
    { "tiff", &saveTiff, D::Tiff },
    { "ico", &saveIco, std::nullopt },
    { "wbmp", &saveWbmp, std::nullopt },
    { "exr", &saveExr, std::nullopt },
    { "pnm", &savePnm, std::nullopt },
    { "xpm", &saveXpm, std::nullopt },
    { "webp", &saveWebp, std::nullopt },
    { "avif", &saveAvif, std::nullopt },
    { "heic", &saveHeic, std::nullopt },
    { "jxl", &saveJxl, std::nullopt },
};

} // namespace

std::span<const SaverInfo> savers()
{
    return kSavers;
}

const SaverInfo* findSaver(std::string_view name)
{
    // Compares the whole name exactly and case-sensitively, so "JPEG" or "jpg" finds nothing.
    // Every name in the table is distinct, so at most one row matches, and an unknown or empty
    // name gives nullptr.
    for (const SaverInfo& saver : kSavers)
        if (name == saver.name)
            return &saver;
    return nullptr;
}

} // namespace kelbrin::engine
