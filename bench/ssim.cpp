// The structural similarity (SSIM) of pictures to a reference: the mean SSIM
// of the Rec. 601 luma (Gaussian window, sigma 1.5; C1 = (0.01 * 255)^2,
// C2 = (0.03 * 255)^2), one line per candidate. The candidate is read by
// libvips' own loaders (any format it reads) and must have the reference's
// size.
//
//   bench_ssim REFERENCE CANDIDATE...
#include <vips/vips8>

#include <cstdio>

namespace {

using vips::VImage;

VImage luma(const VImage& image)
{
    VImage rgb = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (rgb.bands() > 3)
        rgb = rgb.extract_band(0, VImage::option()->set("n", 3));
    return rgb.cast(VIPS_FORMAT_FLOAT).recomb(VImage::new_matrixv(3, 1, 0.299, 0.587, 0.114));
}

VImage blurred(const VImage& image)
{
    return image.gaussblur(1.5, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}

double ssim(const VImage& a, const VImage& b)
{
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    const VImage x = luma(a).copy_memory(), y = luma(b).copy_memory();
    const VImage mx = blurred(x), my = blurred(y);
    const VImage sxx = blurred(x * x) - mx * mx;
    const VImage syy = blurred(y * y) - my * my;
    const VImage sxy = blurred(x * y) - mx * my;
    const VImage map
        = ((mx * my * 2 + c1) * (sxy * 2 + c2)) / ((mx * mx + my * my + c1) * (sxx + syy + c2));
    return map.avg();
}

} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]) || argc < 3) {
        std::fprintf(stderr, "usage: %s REFERENCE CANDIDATE...\n", argv[0]);
        return 2;
    }
    try {
        const VImage reference = VImage::new_from_file(argv[1]);
        for (int i = 2; i < argc; ++i) {
            const VImage candidate = VImage::new_from_file(argv[i]);
            if (candidate.width() != reference.width()
                || candidate.height() != reference.height()) {
                std::fprintf(stderr, "%s: %dx%d, the reference is %dx%d\n", argv[i],
                    candidate.width(), candidate.height(), reference.width(), reference.height());
                return 1;
            }
            std::printf("%.5f %s\n", ssim(reference, candidate), argv[i]);
        }
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
