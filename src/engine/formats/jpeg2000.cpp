// JPEG 2000 writing through OpenJPEG: a true compression ratio and, for ".j2c"
// and ".jpc", a bare codestream (libvips' saver offers neither).
//
// A JP2 file carries the metadata the image still has: the ICC profile in its
// 'colr' box, and before the codestream one 'uuid' box each for the EXIF (the
// TIFF structure), the IPTC records and the XMP, with the IPTC also as XMP,
// since most readers look for IPTC nowhere else. A bare codestream has no
// boxes: it holds the pixels only.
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

    OPJ_OFF_T skip(OPJ_OFF_T offset)
    {
        if (::lseek(fd, offset, SEEK_CUR) < 0) {
            error = errno;
            return -1;
        }
        return offset;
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

// A JP2 file encoded into memory first: its 'colr' box is replaced and its
// metadata boxes added before it goes to the file (OpenJPEG 2.5.0 writes no
// profile of its own: it asserts on one).
struct MemoryOutput {
    std::string bytes;
    std::size_t at = 0;

    OPJ_SIZE_T write(const void* data, OPJ_SIZE_T size)
    {
        if (at + size > bytes.size())
            bytes.resize(at + size);
        std::memcpy(bytes.data() + at, data, size);
        at += size;
        return size;
    }

    bool seek(OPJ_OFF_T offset)
    {
        if (offset < 0)
            return false;
        at = static_cast<std::size_t>(offset);
        return true;
    }

    OPJ_OFF_T skip(OPJ_OFF_T offset)
    {
        if (offset < 0 && static_cast<std::size_t>(-offset) > at)
            return -1;
        at = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(at) + offset);
        return offset;
    }
};

template<class Output> OPJ_SIZE_T writeTo(void* data, OPJ_SIZE_T size, void* user)
{
    return static_cast<Output*>(user)->write(data, size);
}

template<class Output> OPJ_OFF_T skipIn(OPJ_OFF_T offset, void* user)
{
    return static_cast<Output*>(user)->skip(offset);
}

template<class Output> OPJ_BOOL seekIn(OPJ_OFF_T offset, void* user)
{
    return static_cast<Output*>(user)->seek(offset) ? OPJ_TRUE : OPJ_FALSE;
}

// Runs the encoder into `output`; false when it fails.
template<class Output> bool encodeInto(opj_codec_t* codec, opj_image_t* image, Output& output)
{
    std::unique_ptr<opj_stream_t, decltype(&opj_stream_destroy)> stream(
        opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE), &opj_stream_destroy);
    if (!stream)
        return false;
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    opj_stream_set_write_function(stream.get(), &writeTo<Output>);
    opj_stream_set_skip_function(stream.get(), &skipIn<Output>);
    opj_stream_set_seek_function(stream.get(), &seekIn<Output>);
    // the end of the encoding flushes the stream's buffer to the output
    return opj_start_compress(codec, image, stream.get()) && opj_encode(codec, stream.get())
        && opj_end_compress(codec, stream.get());
}

void appendBoxHeader(std::string& out, std::size_t length, const char* type)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((length >> shift) & 0xff);
    out.append(type, 4);
}

// A box of a JP2 file: where it starts and how long it is, header included.
struct Box {
    std::size_t at = 0;
    std::size_t length = 0;
    std::string type;
};

// The boxes side by side in bytes [from, to); nothing when they do not fill
// the range exactly.
std::vector<Box> boxesIn(const std::string& bytes, std::size_t from, std::size_t to)
{
    std::vector<Box> boxes;
    std::size_t at = from;
    while (at + 8 <= to) {
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i)
            length = (length << 8)
                | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        if (length == 0) // to the end
            length = to - at;
        if (length < 8 || length > to - at)
            return {};
        boxes.push_back({ at, length, bytes.substr(at + 4, 4) });
        at += length;
    }
    return at == to ? boxes : std::vector<Box>();
}

// The JP2 file OpenJPEG wrote, with the profile in its 'colr' box (method 2,
// a restricted ICC profile) and `metadata` (whole boxes) before its
// codestream; empty when the file is not laid out as expected.
std::string withMetadata(const std::string& jp2, const Blob& icc, const std::string& metadata)
{
    const std::vector<Box> top = boxesIn(jp2, 0, jp2.size());
    std::string out;
    bool header = false;
    for (const Box& box : top) {
        if (box.type == "jp2c")
            out += metadata;
        if (box.type != "jp2h" || icc.empty()) {
            out.append(jp2, box.at, box.length);
            header = header || box.type == "jp2h";
            continue;
        }
        std::string inner;
        for (const Box& sub : boxesIn(jp2, box.at + 8, box.at + box.length)) {
            if (sub.type != "colr") {
                inner.append(jp2, sub.at, sub.length);
                continue;
            }
            appendBoxHeader(inner, 8 + 3 + icc.size(), "colr");
            inner += '\x02'; // method: restricted ICC profile
            inner += '\0'; // precedence
            inner += '\0'; // approximation
            inner.append(reinterpret_cast<const char*>(icc.data()), icc.size());
            header = true;
        }
        appendBoxHeader(out, 8 + inner.size(), "jp2h");
        out += inner;
    }
    return header ? out : std::string();
}

// The identifiers of the 'uuid' boxes: those of EXIF ("JpgTiffExif->JP2")
// and IPTC that metadata tools read and write, and the one registered for
// XMP.
constexpr unsigned char kExifUuid[16]
    = { 'J', 'p', 'g', 'T', 'i', 'f', 'f', 'E', 'x', 'i', 'f', '-', '>', 'J', 'P', '2' };
constexpr unsigned char kIptcUuid[16] = { 0x33, 0xc7, 0xa4, 0xd2, 0xb8, 0x1d, 0x47, 0x23, 0xa0,
    0xba, 0xf1, 0xa3, 0xe0, 0x97, 0xad, 0x38 };
constexpr unsigned char kXmpUuid[16] = { 0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8, 0x9c, 0x71,
    0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac };

void appendUuidBox(
    std::string& out, const unsigned char (&uuid)[16], const unsigned char* data, std::size_t size)
{
    appendBoxHeader(out, 8 + 16 + size, "uuid");
    out.append(reinterpret_cast<const char*>(uuid), 16);
    out.append(reinterpret_cast<const char*>(data), size);
}

// The metadata boxes of a JP2 file.
std::string metadataBoxes(const vips::VImage& x)
{
    std::string boxes;
    const Blob exif = exifFor(x);
    if (const std::size_t at = tiffHeaderAt(exif); at < exif.size())
        appendUuidBox(boxes, kExifUuid, exif.data() + at, exif.size() - at);
    if (const std::string iptc = iptcRecords(x); !iptc.empty())
        appendUuidBox(
            boxes, kIptcUuid, reinterpret_cast<const unsigned char*>(iptc.data()), iptc.size());
    if (const Blob xmp = xmpFor(x); !xmp.empty())
        appendUuidBox(boxes, kXmpUuid, xmp.data(), xmp.size());
    return boxes;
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
    // the profile of colour pixels, for the 'colr' box
    const Blob icc = codestream || bands < 3 ? Blob() : blobOf(x, "icc-profile-data");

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
    // a JP2 file is encoded into memory first, its boxes then completed
    std::string jp2;
    if (!codestream) {
        MemoryOutput memory;
        if (!encodeInto(codec.get(), img.get(), memory))
            return Status::failure(
                "JPEG 2000: " + (message.empty() ? std::string("encoding failed") : message));
        img.reset(); // the pixels are no longer needed
        jp2 = withMetadata(memory.bytes, icc, metadataBoxes(x));
        if (jp2.empty())
            return Status::failure("JPEG 2000: the encoder wrote a file of an unexpected layout");
    }
    OutputFile file;
    file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd < 0)
        return Status::failure(
            "cannot create the JPEG 2000 file: " + std::string(std::strerror(errno)));
    const bool ok = codestream ? encodeInto(codec.get(), img.get(), file)
                               : file.write(jp2.data(), jp2.size()) == jp2.size();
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
