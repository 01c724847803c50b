// Camera raw through LibRaw: libvips would read most raw files as TIFF and
// return the undecoded sensor data.
#include "engine/formats/loaders.h"

#include "engine/internal.h"

#include <libraw/libraw.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace kelbrin::engine::internal {

namespace {

namespace fs = std::filesystem;

struct RawCloser {
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};

std::string rawError(int code)
{
    return std::string("camera raw: ") + libraw_strerror(code);
}

// What LibRaw's own checks found while it read the sensor data.
struct RawDataErrors {
    int count = 0;
};

void countRawDataError(void* errors, const char*, int)
{
    ++static_cast<RawDataErrors*>(errors)->count;
}

const char* const kRawDataMissing = "the raw data is missing or damaged";

// Whether the file can hold the frame its header declares: sensor data of
// less than one bit a pixel is no camera's (stripped or cut files that would
// otherwise decode into stripes or black).
bool rawDataFits(LibRaw& raw, const std::string& path)
{
    std::error_code ec;
    const std::uint64_t fileSize = fs::file_size(path, ec);
    if (ec)
        return false;
    const std::int64_t offset = raw.get_internal_data_pointer()->unpacker_data.data_offset;
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= fileSize)
        return false;
    const std::uint64_t pixels
        = std::uint64_t(raw.imgdata.sizes.raw_width) * std::uint64_t(raw.imgdata.sizes.raw_height);
    return (fileSize - static_cast<std::uint64_t>(offset)) * 8 >= pixels;
}

// The photo decoded, or with `info` its header read into it (and an empty
// image returned).
Result<vips::VImage> decodeRaw(const std::string& path, const LoadOptions& o, DocumentInfo* info)
{
    if (o.page != 0)
        return Result<vips::VImage>::failure("the file has only one page");
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    libraw_output_params_t& p = raw->imgdata.params;
    p.output_bps = 8;
    p.use_camera_wb = 1;
    p.output_color = 1; // sRGB
    if (int rc = raw->open_file(path.c_str()); rc != LIBRAW_SUCCESS)
        return Result<vips::VImage>::failure(rawError(rc));
    int w = raw->imgdata.sizes.iwidth ? raw->imgdata.sizes.iwidth : raw->imgdata.sizes.width;
    int h = raw->imgdata.sizes.iheight ? raw->imgdata.sizes.iheight : raw->imgdata.sizes.height;
    if (Status s = checkPixelLimit(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
        !s)
        return Result<vips::VImage>::failure(s.reason(), s.kind());
    if (info) {
        const bool turned = raw->imgdata.sizes.flip & 4;
        info->width = turned ? h : w;
        info->height = turned ? w : h;
        info->camera = raw->imgdata.idata.model;
        if (const std::time_t stamp = raw->imgdata.other.timestamp; stamp > 0) {
            std::tm local {};
            char text[32];
            if (localtime_r(&stamp, &local)
                && std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local))
                info->taken = text;
        }
        return vips::VImage();
    }
    const auto missing = [](int rc) {
        return Result<vips::VImage>::failure(std::string(kRawDataMissing)
            + (rc == LIBRAW_SUCCESS ? std::string() : " (" + rawError(rc) + ")"));
    };
    if (!rawDataFits(*raw, path))
        return missing(LIBRAW_SUCCESS);
    RawDataErrors errors;
    raw->set_dataerror_handler(countRawDataError, &errors);
    if (int rc = raw->unpack(); rc != LIBRAW_SUCCESS)
        return rc == LIBRAW_IO_ERROR || rc == LIBRAW_DATA_ERROR
                || rc == LIBRAW_REQUEST_FOR_NONEXISTENT_IMAGE
            ? missing(rc)
            : Result<vips::VImage>::failure(rawError(rc));
    if (errors.count > 0)
        return missing(LIBRAW_SUCCESS);
    if (int rc = raw->dcraw_process(); rc != LIBRAW_SUCCESS)
        return Result<vips::VImage>::failure(rawError(rc));
    int rc = 0;
    std::unique_ptr<libraw_processed_image_t, RawCloser> img(raw->dcraw_make_mem_image(&rc));
    if (!img || rc != LIBRAW_SUCCESS)
        return Result<vips::VImage>::failure(rawError(rc));
    if (img->type != LIBRAW_IMAGE_BITMAP || img->bits != 8
        || (img->colors != 3 && img->colors != 1))
        return Result<vips::VImage>::failure("camera raw: unexpected decoded layout");
    vips::VImage x = fromPixels(img->data, img->data_size, img->width, img->height, img->colors);
    return x.copy(vips::VImage::option()->set(
        "interpretation", img->colors == 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
}

} // namespace

Result<vips::VImage> loadRaw(const std::string& path, const Decision&, const LoadOptions& o)
{
    return decodeRaw(path, o, nullptr);
}

Status inspectRaw(const std::string& path, const Decision&, DocumentInfo& info)
{
    const Result<vips::VImage> r = decodeRaw(path, LoadOptions {}, &info);
    return r ? Status() : Status::failure(r.reason());
}

} // namespace kelbrin::engine::internal
