// JPEG XL, written with libjxl directly: the libvips saver of Debian 12
// writes neither EXIF nor XMP into it. Alpha is kept; the ICC profile of a
// space other than sRGB, EXIF (with the pixel size of the file written) and
// XMP the image still carries go in, its IPTC as XMP (JPEG XL has no place
// for IPTC).
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include "engine/codecs.h"

#include <jxl/encode.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

struct JxlDeleter {
    void operator()(JxlEncoder* e) const { JxlEncoderDestroy(e); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The Butteraugli distance of a quality 1..100: 1.0 ("visually lossless") at
// 90, 0.1 at 100, growing quickly under 30.
float jxlDistance(int quality)
{
    const int q = std::clamp(quality, 1, 100);
    if (q >= 30)
        return 0.1f + static_cast<float>(100 - q) * 0.09f;
    return 6.4f + static_cast<float>(std::pow(2.5, (30 - q) / 5.0) / 6.25);
}

// foreignProfile: the ICC profile describes a space other than sRGB. An sRGB
// profile is stored as the format's own sRGB code: converting through the
// profile would cost the encoder several times its own time.
Status writeJxl(const vips::VImage& image, const std::string& path, int quality, bool lossless,
    bool foreignProfile)
{
    if (Status ready = loadCodec(Codec::Jxl); !ready)
        return ready;
    const vips::VImage x = rgbOrRgba(image);
    const bool alpha = x.bands() == 4;
    const Blob icc = foreignProfile ? blobOf(x, "icc-profile-data") : Blob();
    const Blob exif = exifFor(x);
    const Blob xmp = xmpFor(x);

    std::unique_ptr<JxlEncoder, JxlDeleter> encoder(JxlEncoderCreate(nullptr));
    JxlEncoder* enc = encoder.get();
    const auto failed = [&](const char* what) {
        return Status::failure(std::string(what) + " (JPEG XL encoder error "
            + std::to_string(static_cast<int>(JxlEncoderGetError(enc))) + ")");
    };

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(x.width());
    info.ysize = static_cast<std::uint32_t>(x.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? 8 : 0;
    // lossless keeps the pixels in their own space; lossy works in XYB
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    if (JxlEncoderSetBasicInfo(enc, &info) != JXL_ENC_SUCCESS)
        return failed("the image size cannot be stored");

    bool colourSet = false;
    if (!icc.empty())
        colourSet = JxlEncoderSetICCProfile(enc, icc.data(), icc.size()) == JXL_ENC_SUCCESS;
    if (!colourSet) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        if (JxlEncoderSetColorEncoding(enc, &srgb) != JXL_ENC_SUCCESS)
            return failed("the colour space cannot be stored");
    }

    if (!exif.empty() || !xmp.empty()) {
        JxlEncoderUseContainer(enc, JXL_TRUE);
        if (JxlEncoderUseBoxes(enc) != JXL_ENC_SUCCESS)
            return failed("metadata cannot be stored");
        if (const std::size_t at = tiffHeaderAt(exif); at < exif.size()) {
            // an Exif box starts with the offset of the TIFF header in what follows
            Blob box { 0, 0, 0, 0 };
            box.insert(box.end(), exif.begin() + static_cast<std::ptrdiff_t>(at), exif.end());
            if (JxlEncoderAddBox(enc, "Exif", box.data(), box.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
                return failed("the EXIF data cannot be stored");
        }
        if (!xmp.empty()
            && JxlEncoderAddBox(enc, "xml ", xmp.data(), xmp.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
            return failed("the XMP data cannot be stored");
        JxlEncoderCloseBoxes(enc);
    }

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    JxlEncoderFrameSettingsSetOption(
        settings, JXL_ENC_FRAME_SETTING_EFFORT, lossless ? kJxlLosslessEffort : kJxlEffort);
    if (lossless) {
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
        JxlEncoderSetFrameDistance(settings, 0.0f);
    } else {
        JxlEncoderSetFrameDistance(settings, jxlDistance(quality));
    }

    {
        const Pixels px = pixelsOf(x);
        const JxlPixelFormat format { static_cast<std::uint32_t>(px.bands), JXL_TYPE_UINT8,
            JXL_NATIVE_ENDIAN, 0 };
        const std::size_t size = static_cast<std::size_t>(px.width) * px.height * px.bands;
        if (JxlEncoderAddImageFrame(settings, &format, px.data.get(), size) != JXL_ENC_SUCCESS)
            return failed("the image cannot be encoded");
    }
    JxlEncoderCloseInput(enc);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return Status::failure("cannot create the file");
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        std::uint8_t* next = buffer.data();
        std::size_t room = buffer.size();
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &room);
        const std::size_t produced = static_cast<std::size_t>(next - buffer.data());
        if (produced > 0 && std::fwrite(buffer.data(), 1, produced, file.get()) != produced)
            return writeFailed(errno);
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            return failed("the image cannot be encoded");
    }
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        return writeFailed(errno);
    return {};
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveJxl(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeJxl(
            vipsOf(image), tmp, options.jxlQuality, options.jxlLossless, hasForeignProfile(image));
    });
}

} // namespace kelbrin::engine
