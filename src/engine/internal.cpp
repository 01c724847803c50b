/*
 * Helpers shared by the engine's savers and readers. They turn libvips errors into readable
 * messages, write files under a temporary name renamed over the target, read EXIF from an image's
 * blob, write raw bytes, and move pixels between libvips and plain memory. AtomicFile follows a
 * fixed order: construct it with the target, have a writer fill path(), then call commit(); its
 * destructor removes the temporary file when commit() was never reached. pixelsOf, fromPixels and
 * withHeaderOf serve operations that compute pixels outside libvips and must keep the source's
 * metadata.
 */
#include "engine/internal.h"

#include "engine/tempfiles.h"

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace kelbrin::engine::internal {

namespace fs = std::filesystem;

std::string vipsMessage(const vips::VError& error)
{
    std::string text = error.what();
    // Clearing here keeps this error's lines out of the next error's text.
    vips_error_clear();
    // libvips stacks one line per layer; the reader wants the lines, not breaks.
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Lines already contained in the output are dropped, so "a\nb\na" becomes "a; b".
        if (!line.empty() && out.find(line) == std::string::npos) {
            if (!out.empty())
                out += "; ";
            out += line;
        }
        start = end + 1;
    }
    // the JPEG XL decoder names only the call that failed
    if (const std::size_t at = out.find("error JxlDecoderProcessInput"); at != std::string::npos)
        out.replace(at, std::strlen("error JxlDecoderProcessInput"),
            "the JPEG XL data is damaged or incomplete");
    return out.empty() ? std::string("the file is damaged or not a supported image") : out;
}

AtomicFile::AtomicFile(std::string target)
    : m_target(std::move(target))
{
    // On failure m_temp stays empty: path() is then empty, and commit() reports m_error.
    Result<std::string> temp = createTemporaryBeside(m_target);
    if (temp)
        m_temp = *temp;
    else
        m_error = temp.reason();
}

Status AtomicFile::failure(std::string message) const
{
    if (!m_temp.empty()) {
        // The search resumes just past the inserted target text, so a target that contains the
        // temporary name is not replaced again.
        for (std::size_t at = message.find(m_temp); at != std::string::npos;
             at = message.find(m_temp, at + m_target.size()))
            message.replace(at, m_temp.size(), m_target);
    }
    return Status::failure(std::move(message));
}

AtomicFile::~AtomicFile()
{
    // An abandoned or failed save removes its temporary file; the target is untouched.
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
}

Status AtomicFile::commit()
{
    if (m_temp.empty())
        return Status::failure(m_error);
    // POSIX rename replaces an existing target in one step, so readers see either the old file or
    // the new one.
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return Status::failure("cannot write \"" + m_target + "\": " + std::strerror(errno));
    m_committed = true;
    return {};
}

std::unique_ptr<ExifData, ExifDeleter> exifOf(const vips::VImage& image)
{
    if (image.get_typeof("exif-data") != VIPS_TYPE_BLOB)
        return nullptr;
    size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(image.get_blob("exif-data", &length));
    // A blob shorter than 8 bytes is treated as no EXIF.
    if (!data || length < 8)
        return nullptr;
    // A JPEG's EXIF starts with the "Exif" header libexif looks for; a PNG's
    // comes without it.
    static const unsigned char kHeader[6] = { 'E', 'x', 'i', 'f', 0, 0 };
    std::vector<unsigned char> block;
    // Without the header, a copy with it prepended is parsed instead; block lives until the
    // function returns, after the parse.
    if (std::memcmp(data, kHeader, 6) != 0) {
        block.resize(6 + length);
        std::memcpy(block.data(), kHeader, 6);
        std::memcpy(block.data() + 6, data, length);
        data = block.data();
        length = block.size();
    }
    return std::unique_ptr<ExifData, ExifDeleter>(
        exif_data_new_from_data(data, static_cast<unsigned>(length)));
}

Status writeFailed(int error)
{
    // An errno of 0 means the stream failed without a system error.
    if (error == 0)
        return Status::failure("cannot write the file (disk full?)");
    return Status::failure(std::string("cannot write the file: ") + std::strerror(error));
}

Status writeBytes(const std::string& path, const std::string& bytes)
{
    // errno is reset so a stale value from earlier calls is not reported.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // close() flushes, so a failed flush shows in the stream state checked next.
    out.close();
    if (!out)
        return writeFailed(errno);
    return {};
}

Pixels pixelsOf(const vips::VImage& image)
{
    Pixels p;
    // write_to_memory returns a g_malloc'd buffer that Pixels frees with g_free; row() assumes
    // rows packed as width times bands bytes.
    vips::VImage x = image.format() == VIPS_FORMAT_UCHAR ? image : image.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    void* data = x.write_to_memory(&size);
    p.width = x.width();
    p.height = x.height();
    p.bands = x.bands();
    p.data.reset(static_cast<unsigned char*>(data));
    return p;
}

vips::VImage fromPixels(const void* data, std::size_t size, int width, int height, int bands)
{
    VipsImage* image
        = vips_image_new_from_memory_copy(data, size, width, height, bands, VIPS_FORMAT_UCHAR);
    // A VError thrown here becomes a failure in writeAtomically.
    if (!image)
        throw vips::VError();
    return vips::VImage(image);
}

vips::VImage withHeaderOf(const vips::VImage& pixels, const vips::VImage& source)
{
    vips::VImage out = pixels.copy(vips::VImage::option()
                                       ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                                       ->set("xres", source.xres())
                                       ->set("yres", source.yres()));
    // Header values are set by copy() or belong to the new pixels, so only the source's metadata
    // fields are copied; the list ends with nullptr.
    static const char* const kBuiltIn[]
        = { "width", "height", "bands", "format", "coding", "interpretation", "xres", "yres",
              "xoffset", "yoffset", "filename", "mode", "scale", "offset", nullptr };
    gchar** fields = vips_image_get_fields(source.get_image());
    for (gchar** f = fields; f && *f; ++f) {
        bool builtIn = false;
        for (const char* const* b = kBuiltIn; *b; ++b)
            builtIn = builtIn || std::strcmp(*b, *f) == 0;
        if (builtIn)
            continue;
        GValue value = G_VALUE_INIT;
        if (vips_image_get(source.get_image(), *f, &value) == 0) {
            // out is a fresh copy that no one else holds, so setting fields on it leaves pixels
            // and source unchanged.
            vips_image_set(out.get_image(), *f, &value);
            g_value_unset(&value);
        }
    }
    g_strfreev(fields);
    return out;
}

void removeField(vips::VImage& image, const char* field)
{
    // A type of 0 means the field is absent.
    if (image.get_typeof(field) != 0)
        image.remove(field);
}

} // namespace kelbrin::engine::internal
