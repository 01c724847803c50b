// JPEG 2000 writing through OpenJPEG: a true compression ratio and, for ".j2c"
// and ".jpc", a bare codestream (libvips' saver offers neither).
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <openjpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace kelbrin::engine::internal {

namespace {

void onError(const char* text, void* user)
{
    auto* message = static_cast<std::string*>(user);
    if (message->empty()) {
        *message = text;
        while (!message->empty() && (message->back() == '\n' || message->back() == ' '))
            message->pop_back();
    }
}

void ignore(const char*, void*)
{
}

// The file OpenJPEG writes to, written with every write checked: the library's
// own file stream writes through stdio and never learns that the last bytes,
// or the close, failed (a full disk then left a cut file that looked saved).
struct OutputFile {
    int fd = -1;
    int error = 0; // errno of the first failure

    OPJ_SIZE_T write(const void* data, OPJ_SIZE_T size)
    {
        const auto* bytes = static_cast<const char*>(data);
        OPJ_SIZE_T done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                return static_cast<OPJ_SIZE_T>(-1);
            }
            done += static_cast<OPJ_SIZE_T>(n);
        }
        return size;
    }

    bool seek(OPJ_OFF_T offset)
    {
        if (::lseek(fd, offset, SEEK_SET) < 0) {
            error = errno;
            return false;
        }
        return true;
    }

    // Closes the file; false when the close reports a failed write.
    bool close()
    {
        const int result = ::close(fd);
        fd = -1;
        if (result != 0 && error == 0)
            error = errno;
        return result == 0;
    }
};

OPJ_SIZE_T writeTo(void* data, OPJ_SIZE_T size, void* user)
{
    return static_cast<OutputFile*>(user)->write(data, size);
}

OPJ_OFF_T skipIn(OPJ_OFF_T offset, void* user)
{
    auto* file = static_cast<OutputFile*>(user);
    const off_t at = ::lseek(file->fd, offset, SEEK_CUR);
    if (at < 0) {
        file->error = errno;
        return -1;
    }
    return offset;
}

OPJ_BOOL seekIn(OPJ_OFF_T offset, void* user)
{
    return static_cast<OutputFile*>(user)->seek(offset) ? OPJ_TRUE : OPJ_FALSE;
}

Status writeJpeg2000(const Image& image, const std::string& path, int ratio, bool codestream)
{
    ratio = std::clamp(ratio, 1, 512);
    const PixelDepth depth = pixelDepth(image);
    vips::VImage x = vipsOf(image);
    const bool grey = depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel;
    if (grey || !(depth == PixelDepth::Argb32 && x.has_alpha())) {
        x = flattened(x);
        if (grey)
            x = x.colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR);
    }
    const int bands = x.bands();
    const int width = x.width();
    const int height = x.height();

    std::vector<opj_image_cmptparm_t> parms(static_cast<std::size_t>(bands));
    for (opj_image_cmptparm_t& p : parms) {
        p = {};
        p.dx = 1;
        p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    std::unique_ptr<opj_image_t, decltype(&opj_image_destroy)> img(
        opj_image_create(static_cast<OPJ_UINT32>(bands), parms.data(),
            bands >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY),
        &opj_image_destroy);
    if (!img)
        return Status::failure("not enough memory for the JPEG 2000 encoder");
    img->x0 = 0;
    img->y0 = 0;
    img->x1 = static_cast<OPJ_UINT32>(width);
    img->y1 = static_cast<OPJ_UINT32>(height);
    if (bands == 4)
        img->comps[3].alpha = 1;
    {
        const Pixels px = pixelsOf(x);
        const std::size_t count = static_cast<std::size_t>(width) * height;
        for (int c = 0; c < bands; ++c) {
            OPJ_INT32* dst = img->comps[c].data;
            const unsigned char* src = px.data.get() + c;
            for (std::size_t i = 0; i < count; ++i)
                dst[i] = src[i * static_cast<std::size_t>(bands)];
        }
    }

    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.cp_disto_alloc = 1;
    if (ratio > 1) {
        params.tcp_rates[0] = static_cast<float>(ratio);
        params.irreversible = 1;
    } else {
        params.tcp_rates[0] = 0; // lossless
        params.irreversible = 0;
    }
    // Each resolution level halves the image; small images have fewer.
    int levels = 6;
    while (levels > 1 && ((width >> (levels - 1)) < 1 || (height >> (levels - 1)) < 1))
        --levels;
    params.numresolution = levels;
    params.tcp_mct = bands >= 3 ? 1 : 0;

    std::string message;
    std::unique_ptr<opj_codec_t, decltype(&opj_destroy_codec)> codec(
        opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2), &opj_destroy_codec);
    opj_set_error_handler(codec.get(), &onError, &message);
    opj_set_warning_handler(codec.get(), &ignore, nullptr);
    opj_set_info_handler(codec.get(), &ignore, nullptr);
    if (!opj_setup_encoder(codec.get(), &params, img.get()))
        return Status::failure(
            "JPEG 2000: " + (message.empty() ? std::string("bad parameters") : message));
    OutputFile file;
    file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd < 0)
        return Status::failure(
            "cannot create the JPEG 2000 file: " + std::string(std::strerror(errno)));
    bool ok = false;
    {
        std::unique_ptr<opj_stream_t, decltype(&opj_stream_destroy)> stream(
            opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE), &opj_stream_destroy);
        if (stream) {
            opj_stream_set_user_data(stream.get(), &file, nullptr);
            opj_stream_set_write_function(stream.get(), &writeTo);
            opj_stream_set_skip_function(stream.get(), &skipIn);
            opj_stream_set_seek_function(stream.get(), &seekIn);
            // the end of the encoding flushes the stream's buffer to the file
            ok = opj_start_compress(codec.get(), img.get(), stream.get())
                && opj_encode(codec.get(), stream.get())
                && opj_end_compress(codec.get(), stream.get());
        }
    }
    const bool closed = file.close();
    if (file.error != 0)
        return Status::failure(
            "cannot write the JPEG 2000 file: " + std::string(std::strerror(file.error)));
    if (!ok || !closed)
        return Status::failure(
            "JPEG 2000: " + (message.empty() ? std::string("encoding failed") : message));
    return {};
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveJpeg2000(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeJpeg2000(image, tmp, options.jpeg2000Ratio, false);
    });
}

Status saveJpeg2000Codestream(
    const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeJpeg2000(image, tmp, options.jpeg2000Ratio, true);
    });
}

} // namespace kelbrin::engine
