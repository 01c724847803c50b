/*
 * Builds camera-style JPEG bytes in memory for tests. libvips encodes the photo and each preview,
 * and a small TIFF writer lays out the EXIF and MPF structures in the chosen byte order.
 * cameraJpeg builds the EXIF APP1 segment first: the orientation, plus an optional thumbnail
 * appended after its directories. When MPF previews exist, it builds an APP2 index with
 * placeholder offsets to fix its size, inserts both segments after the SOI and any JFIF segment,
 * rewrites the index in place once the photo's size is known, and then appends the previews.
 * writeCameraJpeg saves that result to a path.
 */
#include "support/camerajpeg.h"

#include "engine/vipsimage.h"

#include <QFile>

#include <algorithm>

namespace kelbrin::test {

namespace {

constexpr quint8 kApp1 = 0xE1;
constexpr quint8 kApp2 = 0xE2;
constexpr quint8 kStartOfScan = 0xDA;
// The segment length is 16 bits and counts its own two bytes, so 65535 minus 2 is left for
// content.
constexpr qsizetype kMaxSegment = 65533; // content after the length

constexpr quint16 kCompressionTag = 0x0103;
constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kThumbnailOffsetTag = 0x0201;
constexpr quint16 kThumbnailLengthTag = 0x0202;
constexpr quint16 kMpfVersionTag = 0xB000;
constexpr quint16 kMpfPicturesTag = 0xB001;
constexpr quint16 kMpEntryTag = 0xB002;
constexpr quint32 kJpegCompression = 6;
// The photo's entry: the representative picture, of the baseline primary type.
constexpr quint32 kPrimaryAttributes = 0x20030000;

const QByteArray kExifName("Exif\0\0", 6);
const QByteArray kMpfName("MPF\0", 4);

// The numbers are written as-is into each directory entry's type field.
enum class TiffType : quint16 { Short = 3, Long = 4, Undefined = 7 };

// TIFF structures as EXIF and MPF hold them: a header, then the directories
// one after the other, each followed by its values of more than four bytes.
// Offsets count from the header.
class TiffWriter {
public:
    // The flag picks the "MM" or "II" header and the byte order of every number this writer emits.
    explicit TiffWriter(bool bigEndian)
        : m_bigEndian(bigEndian)
    {
    }

    QByteArray u16(quint32 v) const { return number(v, 2); }
    QByteArray u32(quint32 v) const { return number(v, 4); }

    // One 12-byte directory entry; `value` goes inline when it fits in four bytes, otherwise into
    // the values after the directory.
    struct Entry {
        quint16 tag;
        TiffType type;
        quint32 count;
        QByteArray value; // in the block's byte order
    };
    Entry shortEntry(quint16 tag, quint32 v) const { return { tag, TiffType::Short, 1, u16(v) }; }
    Entry longEntry(quint16 tag, quint32 v) const { return { tag, TiffType::Long, 1, u32(v) }; }
    // Bytes are stored unconverted, and the count is their byte length.
    static Entry undefinedEntry(quint16 tag, const QByteArray& bytes)
    {
        return { tag, TiffType::Undefined, quint32(bytes.size()), bytes };
    }

    // Its size depends on the entries' sizes only, not on their values.
    QByteArray block(const QList<QList<Entry>>& directories) const
    {
        // Byte order mark, the number 42, then offset 8, so the first directory starts right after
        // this 8-byte header.
        QByteArray out = QByteArray(m_bigEndian ? "MM" : "II") + u16(42) + u32(8);
        for (qsizetype d = 0; d < directories.size(); ++d) {
            const QList<Entry>& entries = directories[d];
            // The values follow the entry count (2), the entries (12 each) and the next-directory
            // offset (4); one entry after the header gives 8+2+12+4 = 26.
            const auto valuesAt = quint32(out.size() + 2 + 12 * entries.size() + 4);
            QByteArray values;
            out += u16(quint32(entries.size()));
            for (const Entry& e : entries) {
                out += u16(e.tag) + u16(quint32(e.type)) + u32(e.count);
                if (e.value.size() <= 4) {
                    // Short values sit at the start of the 4-byte field, padded with zeros, in
                    // either byte order.
                    out += e.value + QByteArray(4 - e.value.size(), '\0');
                } else {
                    out += u32(valuesAt + quint32(values.size()));
                    values += e.value;
                    // Padding keeps the next value at an even offset.
                    if (values.size() % 2)
                        values += '\0';
                }
            }
            const bool last = d + 1 == directories.size();
            // The next directory starts right after this one's values; 0 ends the chain.
            out += u32(last ? 0 : valuesAt + quint32(values.size()));
            out += values;
        }
        return out;
    }

private:
    QByteArray number(quint32 v, int bytes) const
    {
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[m_bigEndian ? bytes - 1 - i : i] = char((v >> (8 * i)) & 0xFF);
        return out;
    }

    bool m_bigEndian;
};

// The length counts itself: 10 bytes of content give 00 0C.
QByteArray segment(quint8 marker, const QByteArray& content)
{
    const auto length = quint32(content.size() + 2);
    QByteArray out;
    out += char(0xFF);
    out += char(marker);
    out += char(length >> 8);
    out += char(length & 0xFF);
    return out + content;
}

// Where a JPEG's own segments go in `jpeg`: after its SOI and JFIF segment.
qsizetype segmentsAt(const QByteArray& jpeg)
{
    // Skips the 2-byte SOI, and if APP0 follows, its marker plus its length; a JFIF length of 16
    // gives 2+2+16 = 20.
    qsizetype at = 2;
    if (jpeg.size() > 6 && quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0)
        at += 2 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    return at;
}

QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments)
{
    const qsizetype at = segmentsAt(jpeg);
    return jpeg.left(at) + segments + jpeg.mid(at);
}

QByteArray jpegOf(const vips::VImage& x, int quality)
{
    VipsBlob* blob
        = x.jpegsave_buffer(vips::VImage::option()->set("Q", quality)->set("strip", true));
    size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

// The coded data after the scan header overwritten with noise, up to the
// EOI, which is kept.
void garble(QByteArray& jpeg)
{
    // The two bytes after the SOS marker give the scan header's length, which counts itself.
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF") + char(kStartOfScan));
    if (scan < 0 || scan + 4 > jpeg.size())
        return;
    const qsizetype data = scan + 2 + ((quint8(jpeg[scan + 2]) << 8) | quint8(jpeg[scan + 3]));
    // A fixed seed makes the noise the same on every run.
    quint32 state = 2463534242u;
    // Stops two bytes short, so the final EOI marker survives.
    for (qsizetype i = data; i < jpeg.size() - 2; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        jpeg[i] = char(state & 0xFF);
    }
}

} // namespace

QByteArray cameraJpeg(const engine::Image& picture, const CameraJpegOptions& o)
{
    const TiffWriter tiff(o.bigEndian);
    vips::VImage rgb = vipsOf(picture);
    // Only the first three bands are kept.
    if (rgb.bands() > 3)
        rgb = rgb.extract_band(0, vips::VImage::option()->set("n", 3));
    const auto previewOf = [&](const JpegPreview& p) {
        // VIPS_SIZE_FORCE gives exactly the requested width and height; garbling happens after
        // encoding.
        QByteArray bytes = jpegOf(rgb.thumbnail_image(p.size.width(),
                                      vips::VImage::option()
                                          ->set("height", p.size.height())
                                          ->set("size", VIPS_SIZE_FORCE)),
            85);
        if (p.damage == PreviewDamage::Garbled)
            garble(bytes);
        return bytes;
    };

    // the EXIF: the orientation, and the thumbnail after the directories
    const QList<TiffWriter::Entry> first { tiff.shortEntry(
        kOrientationTag, quint32(o.orientation)) };
    QByteArray exif = tiff.block({ first });
    // Only the first EXIF thumbnail in the list is used.
    const auto thumbnail = std::find_if(o.previews.begin(), o.previews.end(),
        [](const JpegPreview& p) { return p.place == PreviewPlace::ExifThumbnail; });
    if (thumbnail != o.previews.end()) {
        const QByteArray bytes = previewOf(*thumbnail);
        const auto directories = [&](quint32 offset) {
            return QList<QList<TiffWriter::Entry>> { first,
                { tiff.shortEntry(kCompressionTag, kJpegCompression),
                    tiff.longEntry(kThumbnailOffsetTag, offset),
                    tiff.longEntry(kThumbnailLengthTag, quint32(bytes.size())) } };
        };
        // Block size depends only on entry sizes, so a layout with offset 0 gives the directories'
        // length, where the appended thumbnail begins.
        const auto after = quint32(tiff.block(directories(0)).size());
        const bool lost = thumbnail->damage == PreviewDamage::PastTheEnd;
        // 0xFFFFFFF0 puts the thumbnail far past any file's end.
        exif = tiff.block(directories(lost ? 0xFFFFFFF0u : after)) + bytes;
    }
    // On overflow nothing is built, MPF previews included.
    if (kExifName.size() + exif.size() > kMaxSegment)
        return {};
    const QByteArray exifSegment = segment(kApp1, kExifName + exif);

    // the MPF previews, each with an EXIF orientation of its own
    QList<QByteArray> previews;
    QList<MpType> types;
    qsizetype end = -1; // the first preview the file ends before
    for (const JpegPreview& p : o.previews) {
        if (p.place != PreviewPlace::Mpf)
            continue;
        const QByteArray own
            = tiff.block({ { tiff.shortEntry(kOrientationTag, quint32(o.orientation % 8 + 1)) } });
        previews << withSegments(previewOf(p), segment(kApp1, kExifName + own));
        types << p.type;
        // Only the first PastTheEnd preview counts; it and all after it stay indexed but are not
        // appended.
        if (end < 0 && p.damage == PreviewDamage::PastTheEnd)
            end = previews.size() - 1;
    }
    // offsets count from the MPF's TIFF header; the photo's entry is the
    // first, at offset 0
    const auto mpf = [&](quint32 photoSize, quint32 headerAt) {
        QByteArray entries = tiff.u32(kPrimaryAttributes) + tiff.u32(photoSize) + tiff.u32(0)
            + tiff.u16(0) + tiff.u16(0);
        quint32 at = photoSize;
        for (qsizetype i = 0; i < previews.size(); ++i) {
            entries += tiff.u32(quint32(types[i])) + tiff.u32(quint32(previews[i].size()))
                + tiff.u32(at - headerAt) + tiff.u16(0) + tiff.u16(0);
            at += quint32(previews[i].size());
        }
        return tiff.block({ { TiffWriter::undefinedEntry(kMpfVersionTag, "0100"),
            tiff.longEntry(kMpfPicturesTag, quint32(previews.size() + 1)),
            TiffWriter::undefinedEntry(kMpEntryTag, entries) } });
    };
    QByteArray segments = exifSegment;
    if (!previews.isEmpty())
        segments += segment(kApp2, kMpfName + mpf(0, 0));
    const QByteArray jpeg = jpegOf(rgb, o.quality);
    QByteArray file = withSegments(jpeg, segments);
    if (!previews.isEmpty()) {
        // After the leading segments and the EXIF segment come the APP2 marker and length (4
        // bytes), then "MPF\0".
        const auto headerAt = quint32(segmentsAt(jpeg) + exifSegment.size() + 4 + kMpfName.size());
        // The file has no previews yet, so its size is where the first one begins.
        const QByteArray index = mpf(quint32(file.size()), headerAt);
        // The index keeps its size, so it overwrites the placeholder without shifting anything.
        file.replace(headerAt, index.size(), index);
        for (qsizetype i = 0; i < (end < 0 ? previews.size() : end); ++i)
            file += previews[i];
    }
    return file;
}

bool writeCameraJpeg(
    const QString& path, const engine::Image& picture, const CameraJpegOptions& options)
{
    const QByteArray bytes = cameraJpeg(picture, options);
    QFile file(path);
    // Empty bytes fail before the file is opened, and a short write also fails.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace kelbrin::test
