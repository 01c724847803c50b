#include "engine/jpegstream.h"

// jpeglib.h wants FILE and size_t declared before it
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool truncated = false;
    bool dataErrors = false;
};

// libjpeg's warnings, sorted. The data ran out before the last row (the file
// ended, or an end marker came early: a cut file, perhaps with an end marker
// put after the cut) or, in a progressive or multi-scan file, the file ended
// before its end marker (later scans may be missing): truncated, the photo
// fails. Errors in the data that the decoder resynchronises past (a bad
// code, a damaged or missing restart marker, stray bytes before a marker
// inside the picture, an odd progression): the picture reaches its last
// row, and the photo is saved with a warning. Stray bytes just before the end
// marker (padding some cameras write), an unknown Adobe transform or JFIF
// version, a bad ICC marker: not the picture's data, ignored.
void noteWarning(j_common_ptr common, ErrorManager& errors)
{
    const auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    switch (common->err->msg_code) {
    case JWRN_JPEG_EOF:
        if (cinfo->progressive_mode || cinfo->comps_in_scan < cinfo->num_components)
            errors.truncated = true;
        break;
    case JWRN_HIT_MARKER:
        if (cinfo->unread_marker == JPEG_EOI)
            errors.truncated = true;
        else
            errors.dataErrors = true;
        break;
    case JWRN_EXTRANEOUS_DATA:
        if (common->err->msg_parm.i[1] != JPEG_EOI)
            errors.dataErrors = true;
        break;
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        errors.dataErrors = true;
        break;
    default:
        break;
    }
}

[[noreturn]] void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        noteWarning(cinfo, *reinterpret_cast<ErrorManager*>(cinfo->err));
}

// The file, read 64 KB at a time. (libjpeg's own file source reads 4 KB at
// a time, and its fast Huffman decoder runs only while six blocks' worth,
// 3 KB, are buffered: most of a 4:2:0 photo would go through the slow one.)
struct FileSource {
    jpeg_source_mgr pub {};
    std::FILE* file = nullptr;
    bool started = false;
    std::array<JOCTET, 64 * 1024> buffer {};
};

void initSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<FileSource*>(cinfo->src)->started = false;
}

boolean fillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    std::size_t got = std::fread(src->buffer.data(), 1, src->buffer.size(), src->file);
    if (got == 0) {
        if (!src->started)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // the data ended early: say so, and end the image here
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer.data();
    src->pub.bytes_in_buffer = got;
    src->started = true;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        fillInput(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void termSource(j_decompress_ptr)
{
}

// One pass of libjpeg over the file, from its first row on.
class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { close(); }

    // Opens the file and starts decoding; checks that it still gives
    // width x height x bands. Scaled, libjpeg rounds the size up where
    // libvips rounds it down: the rows decoded may then be a pixel longer,
    // and there may be a row more, than the header says.
    bool open(const std::string& path, int shrink, int width, int height, int bands)
    {
        close();
        m_file = std::fopen(path.c_str(), "rbe");
        if (!m_file) {
            m_error = "the file cannot be read any more";
            return false;
        }
        m_cinfo.err = jpeg_std_error(&m_errors.pub);
        m_errors.pub.error_exit = onError;
        m_errors.pub.emit_message = onMessage;
        m_errors.truncated = false;
        m_errors.dataErrors = false;
        if (!start(shrink))
            return false;
        const auto fits = [shrink](JDIMENSION decoded, int wanted) {
            const auto d = static_cast<long long>(decoded);
            return d == wanted || (shrink > 1 && d == wanted + 1LL);
        };
        if (!fits(m_cinfo.output_width, width) || !fits(m_cinfo.output_height, height)
            || m_cinfo.output_components != bands) {
            m_error = "the file changed while it was being read";
            close();
            return false;
        }
        m_next = 0;
        m_width = static_cast<int>(m_cinfo.output_width);
        return true;
    }

    // Decodes the next `count` rows into `rows`, each width() pixels long.
    bool read(std::uint8_t* const* rows, int count)
    {
        if (!decode(rows, count))
            return false;
        if (m_errors.truncated) {
            m_error = "the file is truncated";
            return false;
        }
        m_next += count;
        return true;
    }

    int next() const { return m_next; }
    // Whether the rows so far came through errors in the data (see noteWarning).
    bool dataErrors() const { return m_errors.dataErrors; }
    // Pixels in a decoded row, as of the last open().
    int width() const { return m_width; }
    const std::string& error() const { return m_error; }

    void close()
    {
        if (m_created)
            jpeg_destroy_decompress(&m_cinfo);
        m_created = false;
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }

private:
    // The calls into libjpeg, each under its own setjmp (an error returns
    // here through longjmp, so these functions keep no C++ objects).
    bool start(int shrink)
    {
        if (setjmp(m_errors.jump)) {
            failed();
            return false;
        }
        jpeg_create_decompress(&m_cinfo);
        m_created = true;
        m_source.file = m_file;
        m_source.pub.init_source = initSource;
        m_source.pub.fill_input_buffer = fillInput;
        m_source.pub.skip_input_data = skipInput;
        m_source.pub.resync_to_restart = jpeg_resync_to_restart;
        m_source.pub.term_source = termSource;
        m_source.pub.bytes_in_buffer = 0;
        m_source.pub.next_input_byte = nullptr;
        m_cinfo.src = &m_source.pub;
        jpeg_read_header(&m_cinfo, TRUE);
        m_cinfo.scale_num = 1;
        m_cinfo.scale_denom = static_cast<unsigned int>(shrink);
        jpeg_start_decompress(&m_cinfo);
        return true;
    }

    bool decode(std::uint8_t* const* rows, int count)
    {
        if (setjmp(m_errors.jump)) {
            failed();
            return false;
        }
        int done = 0;
        while (done < count) {
            const JDIMENSION got = jpeg_read_scanlines(&m_cinfo,
                const_cast<JSAMPARRAY>(rows + done), static_cast<JDIMENSION>(count - done));
            if (got == 0) {
                m_errors.truncated = true;
                break;
            }
            done += static_cast<int>(got);
        }
        return true;
    }

    void failed()
    {
        char message[JMSG_LENGTH_MAX] = {};
        (*m_errors.pub.format_message)(reinterpret_cast<j_common_ptr>(&m_cinfo), message);
        m_error = message;
        close();
    }

    std::FILE* m_file = nullptr;
    FileSource m_source;
    jpeg_decompress_struct m_cinfo {};
    ErrorManager m_errors {};
    bool m_created = false;
    int m_next = 0;
    int m_width = 0;
    std::string m_error;
};

// The decoder shared by the threads of a pipeline, with the last rows it
// decoded (the rows the next strip may ask for again).
struct Stream {
    std::string path;
    int shrink = 1;
    int width = 0;
    int height = 0;
    int bands = 0;

    std::mutex mutex;
    Decoder decoder;
    bool opened = false;
    bool broken = false;
    std::string error;
    std::shared_ptr<std::atomic<bool>> dataErrors; // told as the rows are decoded
    // rows [kept0, decoder.next()) are kept as decoded, row y at
    // (y % keep) * keptBytes
    int keep = 8;
    int kept0 = 0;
    std::size_t keptBytes = 0;
    std::vector<std::uint8_t> kept;

    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * bands; }
    std::uint8_t* keptRow(int y) { return kept.data() + (y % keep) * keptBytes; }
};

// Starts decoding again from the first row, keeping at least `keep` rows
// from now on.
bool restart(Stream& s, int keep)
{
    s.keep = std::max(s.keep, keep);
    s.kept0 = 0;
    s.opened = s.decoder.open(s.path, s.shrink, s.width, s.height, s.bands);
    if (!s.opened) {
        s.broken = true;
        s.error = s.decoder.error();
        return false;
    }
    s.keptBytes = static_cast<std::size_t>(s.decoder.width()) * s.bands;
    s.kept.assign(static_cast<std::size_t>(s.keep) * s.keptBytes, 0);
    return true;
}

// Decodes on up to row `end`. Rows from `first` on go into `target`
// (`stride` bytes apart), straight from libjpeg when a decoded row is as long
// as a target row; rows before it only into the kept rows. The last `keep`
// rows are kept either way.
bool decodeTo(Stream& s, int end, std::uint8_t* target, int first, std::size_t stride)
{
    const std::size_t bytes = s.rowBytes();
    while (s.decoder.next() < end) {
        const int y = s.decoder.next();
        if (target && y >= first && s.keptBytes == bytes) {
            // the run of rows into the strip, as one libjpeg call
            const int count = end - y;
            std::vector<std::uint8_t*> rows(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                rows[static_cast<std::size_t>(i)]
                    = target + static_cast<std::size_t>(y - first + i) * stride;
            if (!s.decoder.read(rows.data(), count))
                break;
            for (int i = std::max(0, count - s.keep); i < count; ++i)
                std::memcpy(s.keptRow(y + i), rows[static_cast<std::size_t>(i)], bytes);
        } else {
            std::uint8_t* row = s.keptRow(y);
            if (!s.decoder.read(&row, 1))
                break;
            if (target && y >= first)
                std::memcpy(target + static_cast<std::size_t>(y - first) * stride, row, bytes);
        }
        s.kept0 = std::max(s.kept0, s.decoder.next() - s.keep);
    }
    if (s.decoder.next() < end) {
        s.broken = true;
        s.error = s.decoder.error();
        return false;
    }
    if (s.dataErrors && s.decoder.dataErrors())
        s.dataErrors->store(true);
    if (s.decoder.next() == s.height)
        s.decoder.close(); // the file and libjpeg's buffers go; the kept rows stay
    return true;
}

int generate(VipsRegion* out, void*, void* a, void*, gboolean*)
{
    Stream& s = *static_cast<Stream*>(a);
    const VipsRect& r = out->valid;
    const int top = r.top;
    const int bottom = r.top + r.height;
    std::lock_guard lock(s.mutex);

    // Strips usually come in order. One that reaches back past the kept rows
    // (a strip taken out of turn by another thread, or a wider margin than
    // before) starts the decoding again, keeping enough rows from then on
    // that it need not happen twice.
    if (!s.broken && (!s.opened || top < s.kept0))
        restart(s, s.opened ? s.decoder.next() - top + 8 : 8);
    if (s.broken) {
        vips_error("jpegload", "%s", s.error.c_str());
        return -1;
    }

    const std::size_t part = static_cast<std::size_t>(r.width) * s.bands;
    const std::size_t offset = static_cast<std::size_t>(r.left) * s.bands;
    const auto copyKept = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            std::memcpy(VIPS_REGION_ADDR(out, r.left, y), s.keptRow(y) + offset, part);
    };
    // rows decoded before come from the kept rows
    const int decoded = std::min(bottom, s.decoder.next());
    copyKept(top, decoded);
    if (decoded < bottom) {
        // the rest is decoded now, into the strip itself when it spans
        // whole rows
        const int first = std::max(top, s.decoder.next());
        bool ok = true;
        if (r.left == 0 && r.width == s.width) {
            ok = decodeTo(s, bottom,
                reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, 0, first)), first,
                static_cast<std::size_t>(VIPS_REGION_LSKIP(out)));
        } else {
            for (int y = first; ok && y < bottom; ++y) {
                ok = decodeTo(s, y + 1, nullptr, 0, 0);
                if (ok)
                    copyKept(y, y + 1);
            }
        }
        if (!ok) {
            vips_error("jpegload", "%s", s.error.c_str());
            return -1;
        }
    }
    return 0;
}

void release(VipsImage*, void* stream)
{
    delete static_cast<Stream*>(stream);
}

} // namespace

bool canDecodeJpeg(const vips::VImage& header)
{
    return header.format() == VIPS_FORMAT_UCHAR && header.coding() == VIPS_CODING_NONE
        && (header.bands() == 1 || header.bands() == 3);
}

bool canStreamJpeg(const vips::VImage& header)
{
    if (!canDecodeJpeg(header))
        return false;
    if (header.get_typeof("orientation") != 0) {
        const int orientation = header.get_int("orientation");
        if (orientation > 1 && orientation <= 8)
            return false;
    }
    return true;
}

vips::VImage streamJpeg(const std::string& path, const vips::VImage& header, int shrink,
    std::shared_ptr<std::atomic<bool>> dataErrors)
{
    VipsImage* source = header.get_image();
    VipsImage* out = vips_image_new();
    // the header's fields (resolution, profile, EXIF) come along
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_FATSTRIP, source, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    auto* stream = new Stream;
    stream->path = path;
    stream->shrink = shrink;
    stream->width = header.width();
    stream->height = header.height();
    stream->bands = header.bands();
    stream->dataErrors = std::move(dataErrors);
    g_signal_connect(out, "close", G_CALLBACK(release), stream);
    if (vips_image_generate(out, nullptr, generate, nullptr, stream, nullptr) != 0) {
        g_object_unref(out); // closing it releases the stream
        throw vips::VError();
    }
    return vips::VImage(out);
}

} // namespace kelbrin::engine::internal
