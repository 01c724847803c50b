// Build-time helper: renders a square SVG icon as PNGs of the given pixel
// sizes, for the hicolor icon theme's fixed-size folders.
//
//   kelbrin_rendericon ICON.svg OUTPUT_PREFIX SIZE...
//
// writes OUTPUT_PREFIX-SIZE.png for every SIZE. Fails when the drawing is not
// square, since a theme icon of another shape would be distorted or cut.
#include <vips/vips8>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT_PREFIX SIZE...\n", argv[0]);
        return 2;
    }
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], vips_error_buffer());
        return 1;
    }
    try {
        const vips::VImage drawing = vips::VImage::new_from_file(argv[1]);
        if (drawing.width() != drawing.height()) {
            std::fprintf(stderr, "%s: %s is %d x %d, not square\n", argv[0], argv[1],
                drawing.width(), drawing.height());
            return 1;
        }
        for (int i = 3; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size <= 0) {
                std::fprintf(stderr, "%s: bad size \"%s\"\n", argv[0], argv[i]);
                return 2;
            }
            // thumbnail() renders the vector drawing at the size asked for
            // instead of scaling a bitmap
            const vips::VImage icon = vips::VImage::thumbnail(argv[1], size,
                vips::VImage::option()->set("height", size)->set("size", VIPS_SIZE_FORCE));
            const std::string out = std::string(argv[2]) + "-" + argv[i] + ".png";
            icon.pngsave(out.c_str(), vips::VImage::option()->set("strip", true));
        }
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
