// Renders every filter kind with a typical setting onto one contact sheet.
//   kelbrin_filter_gallery PHOTO|- OUTPUT.png [WORKING-WIDTH]
// "-" uses a generated picture instead of a photo. Each filter is applied to
// the photo reduced to WORKING-WIDTH pixels (1800 by default); each cell shows
// the result fitted into 600 x 400.
#include "kinds.h"

#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using kelbrin::engine::Image;
using vips::VImage;

namespace {

// Each cell is cellWidth by cellHeight plus labelHeight, with a 6-pixel black margin on every
// side, so 612 x 456 pixels; with 5 cells across, the sheet is 3060 pixels wide.
constexpr int cellWidth = 600, cellHeight = 400, labelHeight = 44;

// Brings any image to 3-band 8-bit sRGB so that cells from different kinds can be joined: it
// converts the colourspace only when the interpretation differs, and treats a fourth band as
// alpha, flattening it onto white.
VImage toSrgb(VImage in)
{
    if (in.interpretation() != VIPS_INTERPRETATION_sRGB)
        in = in.colourspace(VIPS_INTERPRETATION_sRGB);
    if (in.bands() > 3)
        in = in.flatten(VImage::option()->set("background", std::vector<double> { 255, 255, 255 }));
    return in.cast(VIPS_FORMAT_UCHAR);
}

// A stand-in when there is no photo: smooth colour gradients, a bright disc,
// sharp bars and a little fine texture.
VImage generatedPicture(int width)
{
    // Keeps a 16:9 shape; at the default width of 1800, the height is 16200 / 16 = 1012 after
    // integer division.
    const int height = width * 9 / 16;
    const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
    const VImage r = xy[0] * (255.0 / width);
    const VImage g = xy[1] * (255.0 / height);
    const VImage b = (xy[0] + xy[1]).sin() * 20.0 + 140.0;
    VImage rgb = VImage::bandjoin({ r, g, b });
    const VImage dx = xy[0] - width * 0.65, dy = xy[1] - height * 0.45;
    // The disc's squared radius is 0.04 h², so its radius is a fifth of the height, centred 65%
    // across and 45% down.
    const VImage disc = (dx * dx + dy * dy) < (height * height * 0.04);
    rgb = disc.ifthenelse(std::vector<double> { 250, 230, 120 }, rgb);
    // Splits x into 40 columns of width/40, and the remainder test keeps every other column: 20
    // dark bars, only in the bottom quarter.
    const VImage bars = ((xy[0] / (width / 40.0)).floor().remainder_const({ 2.0 }) == 0.0)
        & (xy[1] > height * 0.75);
    rgb = bars.ifthenelse(std::vector<double> { 20, 20, 30 }, rgb);
    return rgb.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage cell(const Image& result, const std::string& label)
{
    const VImage& in = vipsOf(result);
    // The smaller ratio makes the whole result fit while keeping its aspect: 1800 x 1012 gives
    // min(0.333, 0.395), so the image becomes 600 x 337 and is then centred on grey.
    const double scale = std::min(double(cellWidth) / in.width(), double(cellHeight) / in.height());
    VImage fitted = toSrgb(in.resize(scale));
    fitted = fitted.gravity(VIPS_COMPASS_DIRECTION_CENTRE, cellWidth, cellHeight,
        VImage::option()
            ->set("extend", VIPS_EXTEND_BACKGROUND)
            ->set("background", std::vector<double> { 60, 60, 60 }));
    const VImage strip = VImage::black(cellWidth, labelHeight, VImage::option()->set("bands", 3))
                             .new_from_image({ 30.0, 30.0, 30.0 })
                             .cast(VIPS_FORMAT_UCHAR);
    // A failed label becomes a VError so that main's single catch reports it like a libvips
    // failure.
    const kelbrin::engine::Result<Image> labelled = kelbrin::engine::drawText(
        Image(strip.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))), label,
        10, 8, { "DejaVu Sans", 22, true, false }, { 255, 255, 255, 255 }, true);
    if (!labelled)
        throw vips::VError(labelled.reason());
    // Puts the label strip under the picture, then embeds both at offset 6 in a canvas 12 pixels
    // larger each way.
    return fitted.join(vipsOf(*labelled), VIPS_DIRECTION_VERTICAL)
        .embed(6, 6, cellWidth + 12, cellHeight + labelHeight + 12,
            VImage::option()->set("extend", VIPS_EXTEND_BLACK));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PHOTO|- OUTPUT.png [WORKING-WIDTH]\n", argv[0]);
        return 2;
    }
    const kelbrin::engine::Status started = kelbrin::engine::initialise(argv[0]);
    if (!started) {
        std::fprintf(stderr, "%s\n", started.reason().c_str());
        return 1;
    }
    const int width = argc > 3 ? std::atoi(argv[3]) : 1800;
    try {
        // Opens the file a second time only to read its width; the single scale factor keeps the
        // aspect ratio.
        VImage photo = std::string(argv[1]) == "-"
            ? generatedPicture(width)
            : toSrgb(VImage::new_from_file(argv[1]))
                  .resize(double(width) / VImage::new_from_file(argv[1]).width());
        // Renders the working photo once, so each kind reads pixels from memory instead of
        // repeating the decode and resize.
        photo = photo.copy_memory();
        const Image source(photo);
        std::vector<VImage> cells { cell(source, "Original") };
        for (const auto& kind : kelbrin::bench::allKinds()) {
            // Progress goes to stderr; stdout gets only the output path, printed after a
            // successful write.
            std::fprintf(stderr, "%s\n", kind.name.c_str());
            const kelbrin::engine::Result<Image> out = kind.apply(source);
            if (!out)
                throw vips::VError(kind.name + ": " + out.reason());
            cells.push_back(cell(*out, kind.name));
        }
        // 39 kinds plus the original make 40 equal cells, so 8 rows of 5 and a 3060 x 3648 sheet.
        const VImage sheet = VImage::arrayjoin(cells, VImage::option()->set("across", 5));
        sheet.write_to_file(argv[2]);
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
