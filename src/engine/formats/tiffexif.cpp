// The EXIF of a TIFF source, which libvips does not read: the EXIF and GPS
// directories a TIFF page points to, with the camera and author tags of the
// page's own directory, rebuilt as the block a JPEG holds ("Exif\0\0" and a
// TIFF structure) so that every saver carries it as it carries a JPEG's.
//
// libtiff finds the page, its byte order and the two pointers; the
// directories are read here entry by entry, since libtiff's typed interface
// knows only the tags it was told about. Nothing the file says is trusted: a
// directory, count or value that lies outside the file, or a type TIFF does
// not define, leaves that entry (or directory) out, never the photo.
#include "engine/internal.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kExifPointerTag = 0x8769;
constexpr std::uint16_t kGpsPointerTag = 0x8825;
constexpr std::uint16_t kInteroperabilityPointerTag = 0xa005;

// The tags of a page's own directory that describe the photo rather than the
// file: they go into the EXIF's first directory, as a camera writes them. The
// orientation too: libvips takes the orientation of an image from its EXIF
// when the EXIF is set, and the loader turns the pixels upright after that.
constexpr std::uint16_t kCameraTags[] = {
    0x010e, // ImageDescription
    0x010f, // Make
    0x0110, // Model
    kOrientationTag,
    0x0131, // Software
    0x0132, // DateTime
    0x013b, // Artist
    0x8298, // Copyright
};

// The block fits a JPEG's APP1 segment (65533 bytes with the "Exif" header);
// a value that would not fit is left out.
constexpr std::size_t kMaxBlock = 65000;
// More entries than any camera writes: the rest of a directory is left out.
constexpr std::size_t kMaxEntries = 1000;

enum class FieldType : std::uint16_t {
    Byte = 1,
    Ascii,
    Short,
    Long,
    Rational,
    SByte,
    Undefined,
    SShort,
    SLong,
    SRational,
    Float,
    Double,
};

// Bytes per value of the types an EXIF directory may hold; 0 for any other
// (BigTIFF's 64-bit types and IFD pointers included).
std::size_t typeSize(std::uint16_t type)
{
    switch (static_cast<FieldType>(type)) {
    case FieldType::Byte:
    case FieldType::Ascii:
    case FieldType::SByte:
    case FieldType::Undefined:
        return 1;
    case FieldType::Short:
    case FieldType::SShort:
        return 2;
    case FieldType::Long:
    case FieldType::SLong:
    case FieldType::Float:
        return 4;
    case FieldType::Rational:
    case FieldType::SRational:
    case FieldType::Double:
        return 8;
    }
    return 0;
}

// The file under libtiff, read at any offset through its own procedures.
class RawFile {
public:
    explicit RawFile(TIFF* tif)
        : m_tif(tif)
        , m_bigEndian(TIFFIsBigEndian(tif) != 0)
        , m_bigTiff(TIFFIsBigTIFF(tif) != 0)
    {
        const toff_t size = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
        m_size = static_cast<std::uint64_t>(size);
    }

    bool bigEndian() const { return m_bigEndian; }
    bool bigTiff() const { return m_bigTiff; }

    // `n` bytes at `at`; false when they are not all inside the file.
    bool read(std::uint64_t at, std::size_t n, unsigned char* out) const
    {
        if (at > m_size || n > m_size - at)
            return false;
        if (TIFFGetSeekProc(m_tif)(TIFFClientdata(m_tif), static_cast<toff_t>(at), SEEK_SET)
            != static_cast<toff_t>(at))
            return false;
        return TIFFGetReadProc(m_tif)(TIFFClientdata(m_tif), out, static_cast<tmsize_t>(n))
            == static_cast<tmsize_t>(n);
    }

    std::uint64_t number(const unsigned char* p, int bytes) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[m_bigEndian ? i : bytes - 1 - i];
        return v;
    }

private:
    TIFF* m_tif;
    std::uint64_t m_size = 0;
    bool m_bigEndian;
    bool m_bigTiff;
};

// One entry of a directory, its value bytes in the file's byte order.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::string value;
};

// The entries of the directory at `at` whose type, count and value are sound.
std::vector<Entry> readDirectory(const RawFile& file, std::uint64_t at)
{
    const int countBytes = file.bigTiff() ? 8 : 2;
    const std::size_t entryBytes = file.bigTiff() ? 20 : 12;
    const std::size_t inlineBytes = file.bigTiff() ? 8 : 4;
    unsigned char head[8];
    if (at == 0 || !file.read(at, static_cast<std::size_t>(countBytes), head))
        return {};
    const std::uint64_t declared = file.number(head, countBytes);
    const std::size_t count
        = static_cast<std::size_t>(std::min<std::uint64_t>(declared, kMaxEntries));
    std::vector<unsigned char> table(count * entryBytes);
    if (!file.read(at + static_cast<std::uint64_t>(countBytes), table.size(), table.data()))
        return {};
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = table.data() + i * entryBytes;
        Entry entry;
        entry.tag = static_cast<std::uint16_t>(file.number(e, 2));
        entry.type = static_cast<std::uint16_t>(file.number(e + 2, 2));
        const std::uint64_t values = file.number(e + 4, file.bigTiff() ? 8 : 4);
        const std::size_t unit = typeSize(entry.type);
        if (unit == 0 || values == 0 || values > kMaxBlock / unit)
            continue;
        entry.count = static_cast<std::uint32_t>(values);
        const std::size_t bytes = unit * static_cast<std::size_t>(values);
        const unsigned char* slot = e + (file.bigTiff() ? 12 : 8);
        if (bytes <= inlineBytes) {
            entry.value.assign(reinterpret_cast<const char*>(slot), bytes);
        } else {
            entry.value.resize(bytes);
            if (!file.read(file.number(slot, static_cast<int>(inlineBytes)), bytes,
                    reinterpret_cast<unsigned char*>(entry.value.data())))
                continue;
        }
        entries.push_back(std::move(entry));
    }
    // in tag order, each tag once
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                      [](const Entry& a, const Entry& b) { return a.tag == b.tag; }),
        entries.end());
    return entries;
}

// The EXIF block written in the source's byte order, so that the values keep
// their bytes: the first directory, then the EXIF and GPS directories, each
// followed by the values that do not fit in its entries.
class BlockWriter {
public:
    explicit BlockWriter(bool bigEndian)
        : m_bigEndian(bigEndian)
    {
        m_out.append("Exif\0\0", 6);
        m_out.append(bigEndian ? "MM" : "II");
        put(42, 2);
        put(8, 4);
    }

    // The bytes directory() writes for `entries`, their values included.
    std::size_t reserve(const std::vector<Entry>& entries) const
    {
        std::size_t bytes = 2 + entries.size() * 12 + 4;
        for (const Entry& e : entries)
            if (e.value.size() > 4)
                bytes += e.value.size() + e.value.size() % 2;
        return bytes;
    }

    // The offset (from the TIFF header) the next directory starts at.
    std::uint32_t next() const { return static_cast<std::uint32_t>(m_out.size() - 6); }

    void directory(const std::vector<Entry>& entries)
    {
        const std::size_t valueAt = next() + 2 + entries.size() * 12 + 4;
        put(entries.size(), 2);
        std::string values;
        for (const Entry& e : entries) {
            put(e.tag, 2);
            put(e.type, 2);
            put(e.count, 4);
            if (e.value.size() <= 4) {
                m_out += e.value;
                m_out.append(4 - e.value.size(), '\0');
            } else {
                put(valueAt + values.size(), 4);
                values += e.value;
                if (values.size() % 2)
                    values += '\0';
            }
        }
        put(0, 4); // no further directory
        m_out += values;
    }

    std::string take() { return std::move(m_out); }

    // A SHORT or LONG entry's value bytes.
    std::string number(std::uint32_t v, int bytes) const
    {
        std::string s;
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (m_bigEndian ? bytes - 1 - i : i);
            s += static_cast<char>((v >> shift) & 0xff);
        }
        return s;
    }

private:
    void put(std::uint64_t v, int bytes) { m_out += number(static_cast<std::uint32_t>(v), bytes); }

    bool m_bigEndian;
    std::string m_out;
};

// Drops entries, largest value first, until the directories fit the block.
void fitToBlock(std::vector<std::vector<Entry>*> directories, const BlockWriter& writer)
{
    const auto total = [&] {
        std::size_t bytes = 14;
        for (const auto* d : directories)
            bytes += writer.reserve(*d);
        return bytes;
    };
    // room for the two pointers added afterwards
    while (total() + 2 * 12 > kMaxBlock) {
        std::vector<Entry>* owner = nullptr;
        std::size_t largest = 0;
        for (auto* d : directories)
            for (std::size_t i = 0; i < d->size(); ++i)
                if ((*d)[i].value.size() > (owner ? (*owner)[largest].value.size() : 0)) {
                    owner = d;
                    largest = i;
                }
        if (!owner)
            return;
        owner->erase(owner->begin() + static_cast<std::ptrdiff_t>(largest));
    }
}

std::string exifOfPage(TIFF* tif)
{
    const RawFile file(tif);
    std::uint64_t exifAt = 0;
    std::uint64_t gpsAt = 0;
    if (!TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifAt))
        exifAt = 0;
    if (!TIFFGetField(tif, TIFFTAG_GPSIFD, &gpsAt))
        gpsAt = 0;
    std::vector<Entry> exif = readDirectory(file, exifAt);
    std::vector<Entry> gps = readDirectory(file, gpsAt);
    std::erase_if(exif, [](const Entry& e) {
        return e.tag == kExifPointerTag || e.tag == kGpsPointerTag
            || e.tag == kInteroperabilityPointerTag;
    });
    std::erase_if(gps, [](const Entry& e) { return e.tag == kExifPointerTag; });
    std::vector<Entry> first = readDirectory(file, TIFFCurrentDirOffset(tif));
    std::erase_if(first, [](const Entry& e) {
        return std::find(std::begin(kCameraTags), std::end(kCameraTags), e.tag)
            == std::end(kCameraTags);
    });
    const bool described = !exif.empty() || !gps.empty()
        || std::any_of(
            first.begin(), first.end(), [](const Entry& e) { return e.tag != kOrientationTag; });
    if (!described)
        return {};

    BlockWriter writer(file.bigEndian());
    fitToBlock({ &first, &exif, &gps }, writer);
    first.push_back(
        { kExifPointerTag, static_cast<std::uint16_t>(FieldType::Long), 1, writer.number(0, 4) });
    if (!gps.empty())
        first.push_back({ kGpsPointerTag, static_cast<std::uint16_t>(FieldType::Long), 1,
            writer.number(0, 4) });
    std::sort(
        first.begin(), first.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    const std::uint32_t exifOffset
        = writer.next() + static_cast<std::uint32_t>(writer.reserve(first));
    const std::uint32_t gpsOffset = exifOffset + static_cast<std::uint32_t>(writer.reserve(exif));
    for (Entry& e : first) {
        if (e.tag == kExifPointerTag)
            e.value = writer.number(exifOffset, 4);
        else if (e.tag == kGpsPointerTag)
            e.value = writer.number(gpsOffset, 4);
    }
    writer.directory(first);
    writer.directory(exif);
    if (!gps.empty())
        writer.directory(gps);
    return writer.take();
}

int quietError(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // a damaged directory means no EXIF, not a message
}

// The TIFF in memory, for libtiff's client interface.
struct Memory {
    const unsigned char* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t at = 0;
};

tmsize_t memoryRead(thandle_t h, void* buffer, tmsize_t n)
{
    auto* m = static_cast<Memory*>(h);
    if (n < 0 || m->at > m->size)
        return -1;
    const std::uint64_t count
        = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), m->size - m->at);
    if (count > 0)
        std::memcpy(buffer, m->data + m->at, static_cast<std::size_t>(count));
    m->at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t memoryWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t memorySeek(thandle_t h, toff_t offset, int whence)
{
    auto* m = static_cast<Memory*>(h);
    const std::uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    m->at = base + offset;
    return m->at;
}

int memoryClose(thandle_t)
{
    return 0;
}

toff_t memorySize(thandle_t h)
{
    return static_cast<Memory*>(h)->size;
}

std::string exifOfOpened(TIFF* opened, int page)
{
    std::unique_ptr<TIFF, decltype(&TIFFClose)> tif(opened, &TIFFClose);
    if (!tif || page < 0 || !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(page)))
        return {};
    return exifOfPage(tif.get());
}

TIFFOpenOptions* quietOptions()
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &quietError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &quietError, nullptr);
    return options;
}

} // namespace

std::string exifOfTiff(const std::string& path, int page)
{
    TIFFOpenOptions* options = quietOptions();
    TIFF* tif = TIFFOpenExt(path.c_str(), "rm", options);
    TIFFOpenOptionsFree(options);
    return exifOfOpened(tif, page);
}

std::string exifOfTiffBytes(const unsigned char* data, std::size_t size, int page)
{
    Memory memory { data, size, 0 };
    TIFFOpenOptions* options = quietOptions();
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &memory, &memoryRead, &memoryWrite, &memorySeek,
        &memoryClose, &memorySize, nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    return exifOfOpened(tif, page);
}

} // namespace kelbrin::engine::internal
