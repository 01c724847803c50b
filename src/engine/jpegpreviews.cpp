#include "engine/jpegpreviews.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

constexpr std::uint8_t kMarkerStart = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;

constexpr std::string_view kExifName("Exif\0\0", 6);
constexpr std::string_view kMpfName("MPF\0", 4);

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kThumbnailOffsetTag = 0x0201; // JPEGInterchangeFormat
constexpr std::uint16_t kThumbnailLengthTag = 0x0202; // JPEGInterchangeFormatLength
constexpr std::uint16_t kMpEntryTag = 0xB002;
// An MP entry: attributes, size, offset (4 bytes each), two dependent images
// (2 bytes each).
constexpr std::uint64_t kMpEntrySize = 16;
// The attributes' bits 24-26 name the data format (0: JPEG), bits 16-23
// the class of picture; class 1 is a large thumbnail (VGA, full HD, ...).
constexpr std::uint32_t kMpJpegFormat = 0;
constexpr std::uint32_t kMpLargeThumbnailClass = 1;
// Large thumbnails whose headers are read; a camera writes one or two.
constexpr int kMaxMpPreviews = 8;
// A preview this large is no quick look.
constexpr std::uint64_t kMaxPreviewBytes = 64ULL * 1024 * 1024;

enum class TiffType : std::uint16_t {
    Byte = 1,
    Ascii = 2,
    Short = 3,
    Long = 4,
    Undefined = 7,
};

std::uint64_t typeSize(std::uint16_t type)
{
    switch (static_cast<TiffType>(type)) {
    case TiffType::Byte:
    case TiffType::Ascii:
    case TiffType::Undefined:
        return 1;
    case TiffType::Short:
        return 2;
    case TiffType::Long:
        return 4;
    }
    return 0; // nothing looked up here is of another type
}

std::uint8_t byteAt(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint8_t>(bytes[at]);
}

// The file read through a window of its bytes: walking the segments reads a
// few bytes at a time, mostly in order.
class File {
public:
    explicit File(const std::string& path)
        : m_in(path, std::ios::binary)
    {
        if (m_in.seekg(0, std::ios::end)) {
            const std::streamoff end = m_in.tellg();
            m_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
    }

    std::uint64_t size() const { return m_size; }

    // The `n` bytes at `at`; nothing when they are not all inside the file.
    std::optional<std::string> read(std::uint64_t at, std::uint64_t n)
    {
        if (at > m_size || n > m_size - at)
            return std::nullopt;
        if (n > kWindow)
            return readDirect(at, n);
        if (at < m_windowAt || at + n > m_windowAt + m_window.size()) {
            std::optional<std::string> window = readDirect(at, std::min(kWindow, m_size - at));
            if (!window)
                return std::nullopt;
            m_window = std::move(*window);
            m_windowAt = at;
        }
        return m_window.substr(static_cast<std::size_t>(at - m_windowAt), n);
    }

private:
    static constexpr std::uint64_t kWindow = 64 * 1024;

    std::optional<std::string> readDirect(std::uint64_t at, std::uint64_t n)
    {
        std::string bytes(static_cast<std::size_t>(n), '\0');
        m_in.clear();
        if (!m_in.seekg(static_cast<std::streamoff>(at))
            || !m_in.read(bytes.data(), static_cast<std::streamsize>(n)))
            return std::nullopt;
        return bytes;
    }

    std::ifstream m_in;
    std::uint64_t m_size = 0;
    std::string m_window;
    std::uint64_t m_windowAt = 0;
};

// A TIFF structure in memory, as EXIF and MPF hold one after their names:
// numbers in its byte order, every read inside its bytes. Offsets count
// from its header.
class TiffBlock {
public:
    explicit TiffBlock(std::string bytes)
        : m_bytes(std::move(bytes))
    {
        const std::string_view order = std::string_view(m_bytes).substr(0, 2);
        m_bigEndian = order == "MM";
        m_valid = (order == "II" || order == "MM") && u16(2) == 42u;
    }

    bool valid() const { return m_valid; }

    std::optional<std::uint32_t> u16(std::uint64_t at) const { return number(at, 2); }
    std::optional<std::uint32_t> u32(std::uint64_t at) const { return number(at, 4); }

    std::optional<std::uint32_t> firstDirectory() const { return u32(4); }

    std::optional<std::uint32_t> nextDirectory(std::uint64_t directory) const
    {
        const std::optional<std::uint32_t> count = u16(directory);
        return count ? u32(directory + 2 + 12 * std::uint64_t(*count)) : std::nullopt;
    }

    struct Entry {
        TiffType type;
        std::uint32_t count;
        std::uint64_t valueAt; // in the entry, or where it points to
    };
    // The entry of `tag` in the directory at `directory`, its values all
    // inside the block; nothing otherwise.
    std::optional<Entry> entry(std::uint64_t directory, std::uint16_t tag) const
    {
        const std::optional<std::uint32_t> count = u16(directory);
        for (std::uint32_t i = 0; count && i < *count; ++i) {
            const std::uint64_t at = directory + 2 + 12 * std::uint64_t(i);
            const std::optional<std::uint32_t> entryTag = u16(at);
            if (!entryTag)
                return std::nullopt; // the directory runs past the block
            if (*entryTag != tag)
                continue;
            const std::optional<std::uint32_t> type = u16(at + 2);
            const std::optional<std::uint32_t> values = u32(at + 4);
            if (!type || !values || typeSize(static_cast<std::uint16_t>(*type)) == 0)
                return std::nullopt;
            const std::uint64_t bytes = typeSize(static_cast<std::uint16_t>(*type)) * *values;
            std::uint64_t valueAt = at + 8;
            if (bytes > 4) {
                const std::optional<std::uint32_t> pointer = u32(at + 8);
                if (!pointer)
                    return std::nullopt;
                valueAt = *pointer;
            }
            if (valueAt > m_bytes.size() || bytes > m_bytes.size() - valueAt)
                return std::nullopt;
            return Entry { static_cast<TiffType>(*type), *values, valueAt };
        }
        return std::nullopt;
    }

    // The first value of a SHORT or LONG entry.
    std::optional<std::uint32_t> value(std::uint64_t directory, std::uint16_t tag) const
    {
        const std::optional<Entry> e = entry(directory, tag);
        if (!e || e->count < 1)
            return std::nullopt;
        if (e->type == TiffType::Short)
            return u16(e->valueAt);
        if (e->type == TiffType::Long)
            return u32(e->valueAt);
        return std::nullopt;
    }

private:
    std::optional<std::uint32_t> number(std::uint64_t at, int bytes) const
    {
        if (at > m_bytes.size() || std::uint64_t(bytes) > m_bytes.size() - at)
            return std::nullopt;
        std::uint32_t n = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t b = byteAt(m_bytes, static_cast<std::size_t>(at) + std::size_t(i));
            n |= m_bigEndian ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
        }
        return n;
    }

    std::string m_bytes;
    bool m_bigEndian = false;
    bool m_valid = false;
};

struct Segment {
    std::uint8_t marker = 0;
    std::uint64_t at = 0; // its content, after the length
    std::uint64_t length = 0; // of its content
};

// Markers without a length: TEM and the restart markers.
bool standsAlone(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// SOF0 to SOF15, less DHT, JPG and DAC, which share their range.
bool isFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments of the JPEG whose SOI is at `start`, up to its first
// scan, each inside [start, end): `visit(segment)` returns false to stop.
// True when the scan was reached or the walk stopped; false when the JPEG
// does not begin with SOI, a segment runs past `end` or the segments end
// without a scan.
template<class Visit>
bool walkSegments(File& file, std::uint64_t start, std::uint64_t end, Visit&& visit)
{
    const std::optional<std::string> soi = file.read(start, 2);
    if (!soi || byteAt(*soi, 0) != kMarkerStart || byteAt(*soi, 1) != kStartOfImage)
        return false;
    std::uint64_t at = start + 2;
    while (at < end && end - at >= 2) {
        const std::optional<std::string> head = file.read(at, std::min<std::uint64_t>(4, end - at));
        if (!head || byteAt(*head, 0) != kMarkerStart)
            return false;
        const std::uint8_t marker = byteAt(*head, 1);
        if (marker == kMarkerStart) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        if (marker == kStartOfScan)
            return true;
        if (marker == kStartOfImage || marker == kEndOfImage || head->size() < 4)
            return false;
        const std::uint64_t length = (std::uint64_t(byteAt(*head, 2)) << 8) | byteAt(*head, 3);
        if (length < 2 || length > end - at - 2)
            return false;
        if (!visit(Segment { marker, at + 4, length - 2 }))
            return true;
        at += 2 + length;
    }
    return false;
}

// The width and height a frame header gives; nothing for an empty frame or
// one whose height comes later (DNL).
std::optional<std::pair<int, int>> frameSize(File& file, const Segment& frame)
{
    if (frame.length < 6)
        return std::nullopt;
    const std::optional<std::string> b = file.read(frame.at, 5);
    if (!b)
        return std::nullopt;
    const int height = (byteAt(*b, 1) << 8) | byteAt(*b, 2);
    const int width = (byteAt(*b, 3) << 8) | byteAt(*b, 4);
    if (width == 0 || height == 0)
        return std::nullopt;
    return std::pair { width, height };
}

// The JPEG stored in `length` bytes at `offset` with its size; nothing when
// they are not all inside the file or do not begin as a JPEG with a frame
// header.
std::optional<StoredJpeg> storedJpeg(File& file, std::uint64_t offset, std::uint64_t length)
{
    if (length < 4 || length > kMaxPreviewBytes || offset > file.size()
        || length > file.size() - offset)
        return std::nullopt;
    std::optional<std::pair<int, int>> size;
    walkSegments(file, offset, offset + length, [&](const Segment& s) {
        if (!isFrameHeader(s.marker))
            return true;
        size = frameSize(file, s);
        return false;
    });
    if (!size)
        return std::nullopt;
    return StoredJpeg { offset, length, size->first, size->second };
}

// The content of a segment that begins with `name`, less the name.
std::optional<std::string> namedContent(File& file, const Segment& s, std::string_view name)
{
    if (s.length < name.size() || file.read(s.at, name.size()) != std::optional(std::string(name)))
        return std::nullopt;
    return file.read(s.at + name.size(), s.length - name.size());
}

// The EXIF's orientation and its thumbnail; `blockAt` is where its TIFF
// header lies in the file, from which the thumbnail's offset counts.
void readExif(File& file, const TiffBlock& exif, std::uint64_t blockAt, CameraJpeg& jpeg,
    std::vector<StoredJpeg>& previews)
{
    const std::optional<std::uint32_t> first = exif.firstDirectory();
    if (!first)
        return;
    if (const std::optional<std::uint32_t> orientation = exif.value(*first, kOrientationTag);
        orientation && *orientation >= 1 && *orientation <= 8)
        jpeg.orientation = static_cast<int>(*orientation);
    const std::optional<std::uint32_t> second = exif.nextDirectory(*first);
    if (!second || *second == 0)
        return;
    const std::optional<std::uint32_t> offset = exif.value(*second, kThumbnailOffsetTag);
    const std::optional<std::uint32_t> length = exif.value(*second, kThumbnailLengthTag);
    if (!offset || !length)
        return;
    if (const std::optional<StoredJpeg> thumbnail = storedJpeg(file, blockAt + *offset, *length))
        previews.push_back(*thumbnail);
}

// The large thumbnails of the MPF index; `blockAt` is where its TIFF header
// lies in the file, from which the pictures' offsets count. The first
// picture is the photo itself.
void readMpf(
    File& file, const TiffBlock& mpf, std::uint64_t blockAt, std::vector<StoredJpeg>& previews)
{
    const std::optional<std::uint32_t> index = mpf.firstDirectory();
    const std::optional<TiffBlock::Entry> entries
        = index ? mpf.entry(*index, kMpEntryTag) : std::nullopt;
    if (!entries || entries->type != TiffType::Undefined)
        return;
    const std::uint64_t pictures = entries->count / kMpEntrySize;
    int read = 0;
    for (std::uint64_t i = 1; i < pictures && read < kMaxMpPreviews; ++i) {
        const std::uint64_t at = entries->valueAt + i * kMpEntrySize;
        const std::optional<std::uint32_t> attributes = mpf.u32(at);
        const std::optional<std::uint32_t> size = mpf.u32(at + 4);
        const std::optional<std::uint32_t> offset = mpf.u32(at + 8);
        if (!attributes || !size || !offset)
            return;
        if (((*attributes >> 24) & 0x7) != kMpJpegFormat
            || ((*attributes >> 16) & 0xFF) != kMpLargeThumbnailClass || *offset == 0)
            continue;
        ++read;
        if (const std::optional<StoredJpeg> preview = storedJpeg(file, blockAt + *offset, *size))
            previews.push_back(*preview);
    }
}

} // namespace

std::optional<CameraJpeg> readCameraJpeg(const std::string& path)
{
    File file(path);
    CameraJpeg jpeg;
    std::vector<StoredJpeg> previews;
    bool frameRead = false, exifRead = false, mpfRead = false, damaged = false;
    const bool scanReached = walkSegments(file, 0, file.size(), [&](const Segment& s) {
        if (isFrameHeader(s.marker) && !frameRead) {
            frameRead = true;
            const std::optional<std::pair<int, int>> size = frameSize(file, s);
            damaged = !size;
            if (size)
                std::tie(jpeg.width, jpeg.height) = *size;
        } else if (s.marker == kApp1 && !exifRead) {
            if (std::optional<std::string> content = namedContent(file, s, kExifName)) {
                exifRead = true;
                if (const TiffBlock exif(std::move(*content)); exif.valid())
                    readExif(file, exif, s.at + kExifName.size(), jpeg, previews);
            }
        } else if (s.marker == kApp2 && !mpfRead) {
            if (std::optional<std::string> content = namedContent(file, s, kMpfName)) {
                mpfRead = true;
                if (const TiffBlock mpf(std::move(*content)); mpf.valid())
                    readMpf(file, mpf, s.at + kMpfName.size(), previews);
            }
        }
        return !damaged;
    });
    if (!scanReached || !frameRead || damaged)
        return std::nullopt;
    const auto pixels = [](const StoredJpeg& p) { return std::uint64_t(p.width) * p.height; };
    for (const StoredJpeg& p : previews)
        if (!jpeg.preview || pixels(p) > pixels(*jpeg.preview))
            jpeg.preview = p;
    return jpeg;
}

std::optional<std::string> readStoredJpeg(const std::string& path, const StoredJpeg& jpeg)
{
    File file(path);
    return file.read(jpeg.offset, jpeg.length);
}

} // namespace kelbrin::engine::internal
