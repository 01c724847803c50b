// Reads the EXIF of a TIFF in memory as the loader reads a TIFF source's: the
// input is the file. libtiff finds the page and the pointers; the EXIF, GPS
// and main directories are read entry by entry with no trust in their
// offsets or counts. Whatever they say, the read must end, and the block it
// returns, if any, must fit a JPEG's APP1 segment and be sound on its own:
// an "Exif" header, a TIFF header, and directories whose entries and values
// all lie inside the block.
#include "engine/internal.h"
#include "fuzzsupport.h"

#include <cstring>
#include <string>

namespace {

using kelbrin::fuzz::fault;

struct Block {
    const std::string& bytes; // the TIFF structure, past the "Exif" header
    bool bigEndian = false;

    std::uint32_t number(std::size_t at, int size) const
    {
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i)
            v = (v << 8)
                | static_cast<unsigned char>(
                    bytes[at + static_cast<std::size_t>(bigEndian ? i : size - 1 - i)]);
        return v;
    }
};

// Bytes per value of a TIFF field type; 0 for a type EXIF does not use.
std::size_t typeSize(std::uint32_t type)
{
    static const std::size_t sizes[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };
    return type < std::size(sizes) ? sizes[type] : 0;
}

void checkDirectory(const Block& b, std::uint32_t at, const char* what, bool followPointers)
{
    const std::string name(what);
    if (at < 8 || at % 2 || std::size_t(at) + 2 > b.bytes.size())
        fault(name + " directory at " + std::to_string(at) + " lies outside the block");
    const std::uint32_t count = b.number(at, 2);
    if (at + 2 + count * 12ull + 4 > b.bytes.size())
        fault(name + " directory runs past the end of the block");
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = at + 2 + i * 12ull;
        const std::uint32_t tag = b.number(e, 2);
        const std::size_t unit = typeSize(b.number(e + 2, 2));
        const std::uint64_t bytes = unit * std::uint64_t(b.number(e + 4, 4));
        if (i > 0 && tag <= previous)
            fault(name + " directory: tag " + std::to_string(tag) + " out of order");
        previous = tag;
        if (unit == 0 || bytes == 0)
            fault(name + " directory: tag " + std::to_string(tag) + " has no sound value");
        if (bytes > 4 && b.number(e + 8, 4) + bytes > b.bytes.size())
            fault(name + " directory: the value of tag " + std::to_string(tag)
                + " lies outside the block");
        if (followPointers && (tag == 0x8769 || tag == 0x8825))
            checkDirectory(b, b.number(e + 8, 4), tag == 0x8769 ? "the EXIF" : "the GPS", false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelbrin::fuzz::startEngine();
    const std::string exif = kelbrin::engine::internal::exifOfTiffBytes(data, size, 0);
    if (exif.empty())
        return 0;
    if (exif.size() > 65533)
        fault("the block does not fit a JPEG's APP1 segment: " + std::to_string(exif.size()));
    if (exif.size() < 14 || exif.compare(0, 6, std::string("Exif\0\0", 6)) != 0)
        fault("the block does not start with the \"Exif\" header");
    const std::string tiff = exif.substr(6);
    const bool bigEndian = tiff.compare(0, 4, std::string("MM\0*", 4)) == 0;
    if (!bigEndian && tiff.compare(0, 4, std::string("II*\0", 4)) != 0)
        fault("the block has no TIFF header");
    const Block block { tiff, bigEndian };
    checkDirectory(block, block.number(4, 4), "the main", true);
    return 0;
}
