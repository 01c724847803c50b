// Camera raw through LibRaw: libvips would read most raw files as TIFF and
// return the undecoded sensor data.
#include "engine/formats/loaders.h"

#include "engine/codecs.h"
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

// LibRaw through its C functions, which the engine loads on first use
// (codecs.h): its C++ class would bind the program to the library at start.
struct RawCloser {
    void operator()(libraw_processed_image_t* p) const { libraw_dcraw_clear_mem(p); }
};

struct RawHandleCloser {
    void operator()(libraw_data_t* raw) const { libraw_close(raw); }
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
bool rawDataFits(libraw_data_t& raw, const std::string& path)
{
    std::error_code ec;
    const std::uint64_t fileSize = fs::file_size(path, ec);
    if (ec)
        return false;
    // the handle's object, for an accessor its header defines inline
    const std::int64_t offset = static_cast<LibRaw*>(raw.parent_class)
                                    ->get_internal_data_pointer()
                                    ->unpacker_data.data_offset;
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= fileSize)
        return false;
    const std::uint64_t pixels
        = std::uint64_t(raw.sizes.raw_width) * std::uint64_t(raw.sizes.raw_height);
    return (fileSize - static_cast<std::uint64_t>(offset)) * 8 >= pixels;
}

// The photo decoded, or with `info` its header read into it (and an empty
// image returned).
Result<vips::VImage> decodeRaw(const std::string& path, const LoadOptions& o, DocumentInfo* info)
{
    if (o.page != 0)
        return Result<vips::VImage>::failure("the file has only one page");
    if (Status ready = loadCodec(Codec::Raw); !ready)
        return Result<vips::VImage>::failure(ready.reason(), ready.kind());
    const std::unique_ptr<libraw_data_t, RawHandleCloser> raw(
        libraw_init(LIBRAW_OPIONS_NO_DATAERR_CALLBACK));
    if (!raw)
        return Result<vips::VImage>::failure("not enough memory");
    libraw_output_params_t& p = raw->params;
    p.output_bps = 8;
    p.use_camera_wb = 1;
    p.output_color = 1; // sRGB
    if (int rc = libraw_open_file(raw.get(), path.c_str()); rc != LIBRAW_SUCCESS)
        return Result<vips::VImage>::failure(rawError(rc));
    int w = raw->sizes.iwidth ? raw->sizes.iwidth : raw->sizes.width;
    int h = raw->sizes.iheight ? raw->sizes.iheight : raw->sizes.height;
    if (Status s = checkPixelLimit(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
        !s)
        return Result<vips::VImage>::failure(s.reason(), s.kind());
    if (info) {
        const bool turned = raw->sizes.flip & 4;
        info->width = turned ? h : w;
        info->height = turned ? w : h;
        info->camera = raw->idata.model;
        if (const std::time_t stamp = raw->other.timestamp; stamp > 0) {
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
    libraw_set_dataerror_handler(raw.get(), countRawDataError, &errors);
    if (int rc = libraw_unpack(raw.get()); rc != LIBRAW_SUCCESS)
        return rc == LIBRAW_IO_ERROR || rc == LIBRAW_DATA_ERROR
                || rc == LIBRAW_REQUEST_FOR_NONEXISTENT_IMAGE
            ? missing(rc)
            : Result<vips::VImage>::failure(rawError(rc));
    if (errors.count > 0)
        return missing(LIBRAW_SUCCESS);
    if (int rc = libraw_dcraw_process(raw.get()); rc != LIBRAW_SUCCESS)
        return Result<vips::VImage>::failure(rawError(rc));
    int rc = 0;
    std::unique_ptr<libraw_processed_image_t, RawCloser> img(
        libraw_dcraw_make_mem_image(raw.get(), &rc));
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
