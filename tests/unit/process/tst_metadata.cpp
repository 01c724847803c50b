// Camera metadata through the real run, read back by exiftool: a photo stored
// on its side as a phone stores it (orientation 6), with camera EXIF, GPS, an
// EXIF thumbnail, XMP, IPTC and a Display P3 profile, goes to every format
// that holds metadata, with "Set output photo's date and attributes same as
// source" ticked and unticked, at its own size and resized; so do PNG and
// TIFF sources, which keep their metadata in other places, and a PDF's
// document info. A TIFF's EXIF, which libvips does not read, and a JPEG's
// comment come along; the formats without an IPTC block get the IPTC as XMP.
// Then damaged metadata: each such photo is saved, upright as far as its data
// tells, with what can be kept kept.
#include "core/output/outputformat.h"
#include "core/process/processingrun.h"
#include "engine/metadata.h"
#include "engine/multipage.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/runsupport.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace kelbrin;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

constexpr OutputFormat kJp2 = OutputFormat::Jp2;
constexpr OutputFormat kJpeg = OutputFormat::Jpg;
constexpr OutputFormat kPdf = OutputFormat::Pdf;
constexpr OutputFormat kPng = OutputFormat::Png;
constexpr OutputFormat kTiff = OutputFormat::Tif;
constexpr OutputFormat kWebp = OutputFormat::Webp;
constexpr OutputFormat kAvif = OutputFormat::Avif;
constexpr OutputFormat kHeic = OutputFormat::Heic;
constexpr OutputFormat kJxl = OutputFormat::Jxl;

// The formats that hold EXIF, XMP and a profile but no IPTC.
bool withoutIptc(OutputFormat format)
{
    return format >= kWebp && format <= kJxl;
}

// The formats whose XMP holds the photo's IPTC too, as IPTC Core properties.
bool iptcInXmp(OutputFormat format)
{
    return withoutIptc(format) || format == kJp2;
}

// The XMP property exiftool reads for an IPTC tag that went into the XMP.
const std::pair<const char*, const char*> kIptcAsXmp[] = { { "IPTC:Keywords", "XMP-dc:Subject" },
    { "IPTC:By-line", "XMP-dc:Creator" }, { "IPTC:CopyrightNotice", "XMP-dc:Rights" },
    { "IPTC:Caption-Abstract", "XMP-dc:Description" }, { "IPTC:City", "XMP-photoshop:City" },
    { "IPTC:Headline", "XMP-photoshop:Headline" } };

// The first IPTC tag of `source` whose value did not arrive in its XMP
// property in `tags`; empty when all did.
QString iptcMissingFromXmp(const QJsonObject& source, const QJsonObject& tags)
{
    for (const auto& [iptc, xmp] : kIptcAsXmp)
        if (source.contains(QLatin1String(iptc))
            && tags.value(QLatin1String(xmp)) != source.value(QLatin1String(iptc)))
            return QLatin1String(xmp);
    return {};
}

// What the fixture photos carry, by exiftool's group and name.
const char* const kCameraTags[] = { "IFD0:Make", "IFD0:Model", "ExifIFD:LensModel",
    "ExifIFD:ExposureTime", "ExifIFD:FNumber", "ExifIFD:ISO", "ExifIFD:DateTimeOriginal",
    "GPS:GPSLatitude", "GPS:GPSLatitudeRef", "GPS:GPSLongitude", "GPS:GPSLongitudeRef",
    "XMP-dc:Subject", "XMP-dc:Creator", "IPTC:Keywords", "IPTC:CopyrightNotice" };

const QStringList kCameraTagArguments = { QStringLiteral("-Make=Kamerawerk"),
    QStringLiteral("-Model=KW 24 Mark II"), QStringLiteral("-LensModel=Prime 35mm F1.8"),
    QStringLiteral("-ExposureTime=1/250"), QStringLiteral("-FNumber=2.8"),
    QStringLiteral("-ISO=200"), QStringLiteral("-DateTimeOriginal=2024:05:17 14:03:21"),
    QStringLiteral("-GPSLatitude=48.8583"), QStringLiteral("-GPSLatitudeRef=N"),
    QStringLiteral("-GPSLongitude=2.2945"), QStringLiteral("-GPSLongitudeRef=E"),
    QStringLiteral("-XMP-dc:Subject=harbour"), QStringLiteral("-XMP-dc:Subject=boats"),
    QStringLiteral("-XMP-dc:Creator=A. Photographer"), QStringLiteral("-IPTC:Keywords=harbour"),
    QStringLiteral("-IPTC:Keywords=boats"),
    QStringLiteral("-IPTC:CopyrightNotice=(c) 2024 Harbour Office") };

// Whether the image shows the picture upright: landscape, marker top-left.
QString uprightProblem(const vips::VImage& image)
{
    const vips::VImage grey = image.colourspace(VIPS_INTERPRETATION_B_W).extract_band(0);
    if (grey.width() <= grey.height())
        return QStringLiteral("portrait %1 x %2").arg(grey.width()).arg(grey.height());
    const int w = grey.width() / 4;
    const int h = grey.height() / 4;
    const double marker = grey.extract_area(0, 0, w, h).avg();
    const double other = grey.extract_area(grey.width() - w, grey.height() - h, w, h).avg();
    if (marker > 90 || other < 150)
        return QStringLiteral("marker corner %1, opposite corner %2").arg(marker).arg(other);
    return {};
}

// What is wrong with an output's picture: not the size expected, or not
// upright; empty when nothing.
QString pictureProblem(const QString& output, int width, int height)
{
    const vips::VImage pixels = vips::VImage::new_from_file(output.toUtf8().constData());
    if (pixels.width() != width || pixels.height() != height)
        return QStringLiteral("%1 x %2, not %3 x %4")
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(width)
            .arg(height);
    return uprightProblem(pixels);
}

// The horizontal resolution in dots per inch as exiftool reads it: PNG's
// pHYs chunk in pixels per metre, EXIF and TIFF tags per inch or centimetre.
double dpiOf(const QJsonObject& tags)
{
    if (tags.contains("PNG-pHYs:PixelsPerUnitX"))
        return tags.value("PNG-pHYs:PixelsPerUnitX").toDouble() * 0.0254;
    const double perCm = tags.value("IFD0:ResolutionUnit").toInt() == 3 ? 2.54 : 1.0;
    return tags.value("IFD0:XResolution").toDouble() * perCm;
}

QString exiftool()
{
    return QStringLiteral("exiftool");
}

// Every tag exiftool reads, as "Group1:Name" -> value (numbers as numbers).
QJsonObject tagsOf(const QString& path)
{
    const QByteArray json = test::run(exiftool(), { "-j", "-G1", "-n", path });
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

// An output saved whole and upright at width x height, whose tags exiftool
// reads without a warning: its tags and their dump, or why not.
struct SavedTags {
    QString problem;
    QJsonObject tags;
    QString dump;
};
SavedTags savedTags(const QString& output, int width, int height)
{
    SavedTags saved;
    if (output.isEmpty()) {
        saved.problem = QStringLiteral("the photo was not saved");
        return saved;
    }
    saved.problem = pictureProblem(output, width, height);
    if (!saved.problem.isEmpty())
        return saved;
    saved.tags = tagsOf(output);
    saved.dump = QString::fromUtf8(QJsonDocument(saved.tags).toJson());
    if (saved.tags.contains("ExifTool:Warning"))
        saved.problem = saved.dump;
    return saved;
}

// The tags of a JPEG XL file decoded to PNG by the format's own decoder:
// where the colour profile of the code stream shows.
QJsonObject decodedJxlTags(const QString& path)
{
    const QString png = path + QStringLiteral(".decoded.png");
    int exitCode = -1;
    test::run(QStringLiteral("djxl"), { path, png }, &exitCode);
    return exitCode == 0 ? tagsOf(png) : QJsonObject();
}

// Whether OpenJPEG's own decoder reads a JPEG 2000 file.
bool openJpegDecodes(const QString& path)
{
    const QString png = path + QStringLiteral(".decoded.png");
    int exitCode = -1;
    test::run(QStringLiteral("opj_decompress"), { "-i", path, "-o", png }, &exitCode);
    return exitCode == 0 && QFileInfo(png).size() > 0;
}

bool tagArgumentsApplied(const QString& path, const QStringList& arguments)
{
    int exitCode = -1;
    test::run(exiftool(),
        QStringList { "-q", "-overwrite_original" } + arguments + QStringList { path }, &exitCode);
    return exitCode == 0;
}

// A camera photo: the upright picture stored as `stored`, in Display P3, with
// an EXIF thumbnail and the camera tags, EXIF size and orientation given.
bool writeCameraPhoto(const QString& path, const vips::VImage& stored, int orientation)
{
    const vips::VImage p3 = stored.icc_export(vips::VImage::option()->set("output_profile", "p3"));
    if (!test::writeWithVips(engine::Image(p3), path, QStringLiteral("[Q=92]")))
        return false;
    const QString thumbnail = path + QStringLiteral(".thumb.jpg");
    if (!test::writeWithVips(engine::Image(stored.resize(0.1)), thumbnail))
        return false;
    const bool tagged = tagArgumentsApplied(path,
        kCameraTagArguments
            + QStringList { QStringLiteral("-ThumbnailImage<=") + thumbnail,
                QStringLiteral("-Orientation#=%1").arg(orientation),
                QStringLiteral("-XResolution=240"), QStringLiteral("-YResolution=240"),
                QStringLiteral("-ResolutionUnit=inches"),
                QStringLiteral("-ExifImageWidth=%1").arg(stored.width()),
                QStringLiteral("-ExifImageHeight=%1").arg(stored.height()) });
    QFile::remove(thumbnail);
    return tagged;
}

// --- JPEG segments, for damaging a written file's metadata -----------------

struct Segment {
    quint8 marker = 0;
    QByteArray payload;
};

// The marker segments before the scan; `scan` is the rest of the file from the
// start-of-scan marker on.
struct Jpeg {
    QList<Segment> segments;
    QByteArray scan;
};

std::optional<Jpeg> splitJpeg(const QByteArray& file)
{
    if (!file.startsWith("\xff\xd8"))
        return std::nullopt;
    Jpeg jpeg;
    qsizetype at = 2;
    while (at + 4 <= file.size() && quint8(file[at]) == 0xff) {
        const quint8 marker = quint8(file[at + 1]);
        if (marker == 0xda) {
            jpeg.scan = file.mid(at);
            return jpeg;
        }
        const int length = (quint8(file[at + 2]) << 8) | quint8(file[at + 3]);
        jpeg.segments.append({ marker, file.mid(at + 4, length - 2) });
        at += 2 + length;
    }
    return std::nullopt;
}

QByteArray joinJpeg(const Jpeg& jpeg)
{
    QByteArray out("\xff\xd8", 2);
    for (const Segment& s : jpeg.segments) {
        const int length = int(s.payload.size()) + 2;
        out += char(0xff);
        out += char(s.marker);
        out += char(length >> 8);
        out += char(length & 0xff);
        out += s.payload;
    }
    return out + jpeg.scan;
}

const QByteArray kExifHeader("Exif\0\0", 6);
const QByteArray kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);

Segment* segmentStartingWith(Jpeg& jpeg, const QByteArray& header)
{
    for (Segment& s : jpeg.segments)
        if (s.marker == 0xe1 && s.payload.startsWith(header))
            return &s;
    return nullptr;
}

// Little-endian reads and writes in the TIFF structure of an EXIF segment.
quint32 readLe(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

void writeLe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Where IFD0 of an EXIF segment's payload starts, and how long it is.
std::pair<qsizetype, qsizetype> ifd0Of(const QByteArray& payload)
{
    const qsizetype tiff = kExifHeader.size();
    const qsizetype ifd = tiff + readLe(payload, tiff + 4, 4);
    return { ifd, 2 + 12 * readLe(payload, ifd, 2) + 4 };
}

// The value slot of `tag` in the directory at `ifd` of a little-endian TIFF;
// -1 when the directory has no such entry.
qsizetype tiffValueSlot(const QByteArray& file, qsizetype ifd, quint16 tag)
{
    if (ifd < 8 || ifd + 2 > file.size())
        return -1;
    const qsizetype count = readLe(file, ifd, 2);
    for (qsizetype e = ifd + 2; e < ifd + 2 + 12 * count && e + 12 <= file.size(); e += 12)
        if (readLe(file, e, 2) == tag)
            return e + 8;
    return -1;
}

// The TIFF with `edit` applied to its bytes; empty when the edit found nothing
// to change (it returns false).
QByteArray editedTiff(const QString& path, const std::function<bool(QByteArray&)>& edit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (!bytes.startsWith("II*") || !edit(bytes))
        return {};
    return bytes;
}

// The file with `edit` applied to one of its segments; empty if the segment is
// not there.
QByteArray edited(
    const QString& path, const QByteArray& header, const std::function<void(QByteArray&)>& edit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::optional<Jpeg> jpeg = splitJpeg(file.readAll());
    if (!jpeg)
        return {};
    Segment* segment = segmentStartingWith(*jpeg, header);
    if (!segment || (header == kExifHeader && segment->payload.mid(6, 2) != "II"))
        return {};
    edit(segment->payload);
    return joinJpeg(*jpeg);
}

// An edited copy of a fixture; an empty edit (the segment was not found) is
// no fixture.
bool writeEdited(const QString& path, const QByteArray& bytes)
{
    return !bytes.isEmpty() && test::writeFile(path, bytes);
}

} // namespace

class TestMetadata : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_photo; // the camera photo, on its side
    QJsonObject m_source; // its tags as exiftool reads them

    // Runs one photo to `format` and returns the output's path, or an empty
    // string after a failed check.
    QString runOne(const QString& photo, OutputFormat format, bool ticked, bool resized,
        MetadataChoice metadata = MetadataChoice::FromAttributes,
        QList<PageResult>* pages = nullptr)
    {
        const QString out = m_dir.filePath(QStringLiteral("out-%1").arg(QTest::currentDataTag()));
        Job job;
        job.photos = { PhotoEntry::fromPath(photo) };
        job.settings = JobSettings::startupDefaults(out);
        job.settings.output.format = format;
        job.settings.output.keepMetadata = ticked;
        job.settings.output.metadata = metadata;
        job.settings.output.colour = ColourOut::KeepProfile;
        job.settings.openFolderAfterRun = false;
        job.settings.notifyWhenDone = false;
        job.settings.output.size.choice
            = resized ? ResizeChoice::CustomSize : ResizeChoice::OriginalSize;
        job.settings.output.size.unit = SizeUnit::Pixels;
        job.settings.output.size.width = QStringLiteral("600");
        job.settings.output.size.height = QStringLiteral("400");
        job.settings.output.size.keepAspect = true;
        job.settings.output.size.dpi = QStringLiteral("300");
        if (!prepareOutputFolder(job.settings.output.folder))
            return {};

        const test::EngineRun run = test::runWithEngine(job);
        if (pages)
            *pages = run.pages;
        if (!run.failures.isEmpty() || run.summary.saved != 1) {
            qWarning("%s", qPrintable(run.failures.join(QLatin1Char('\n'))));
            return {};
        }
        const QStringList outputs = QDir(out).entryList(QDir::Files);
        return outputs.size() == 1 ? QDir(out).filePath(outputs.front()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!test::run(exiftool(), { "-ver" }).isEmpty(),
            "exiftool is missing: scripts/install-deps.sh installs it");
        m_photo = m_dir.filePath(QStringLiteral("camera-photo-stored-on-its-side.jpg"));
        QVERIFY(writeCameraPhoto(m_photo, test::markedPicture(kWidth, kHeight).rot270(), 6));
        m_source = tagsOf(m_photo);
        for (const char* tag : kCameraTags)
            QVERIFY2(m_source.contains(QLatin1String(tag)), tag);
        QCOMPARE(m_source.value("IFD0:Orientation").toInt(), 6);
        QVERIFY(m_source.contains("IFD1:ThumbnailImage"));
        QVERIFY(m_source.contains("ICC_Profile:ProfileDescription"));
    }

    void metadataFollowsTheAttributesChoice_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("resized");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (OutputFormat format : { kJpeg, kPng, kTiff, kWebp, kAvif, kHeic, kJxl, kJp2 })
            for (bool ticked : { true, false })
                for (bool resized : { false, true })
                    QTest::addRow("%s, %s, %s", qPrintable(outputExtension(format).mid(1)),
                        ticked ? "ticked" : "unticked", resized ? "600 wide" : "own size")
                        << format << ticked << resized << (resized ? 600 : kWidth)
                        << (resized ? 400 : kHeight);
    }

    void metadataFollowsTheAttributesChoice()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, ticked);
        QFETCH(bool, resized);
        QFETCH(int, width);
        QFETCH(int, height);
        const QString output = runOne(m_photo, format, ticked, resized);
        const SavedTags saved = savedTags(output, width, height);
        QVERIFY2(saved.problem.isEmpty(), qPrintable(saved.problem));
        const QJsonObject& tags = saved.tags;
        const QString& dump = saved.dump;
        for (const char* tag : kCameraTags) {
            const QString key = QLatin1String(tag);
            if (withoutIptc(format) && key.startsWith("IPTC:"))
                continue;
            if (ticked)
                QVERIFY2(tags.value(key) == m_source.value(key), qPrintable(key + "\n" + dump));
            else
                QVERIFY2(!tags.contains(key), qPrintable(key + "\n" + dump));
        }
        if (!ticked)
            for (const QString& key : tags.keys())
                QVERIFY2(
                    !key.startsWith("GPS:") && !key.startsWith("XMP") && !key.startsWith("IPTC:"),
                    qPrintable(key + "\n" + dump));
        // the IPTC the XMP lacks (the copyright) is added to it
        if (ticked && iptcInXmp(format))
            QVERIFY2(iptcMissingFromXmp(m_source, tags).isEmpty(),
                qPrintable(iptcMissingFromXmp(m_source, tags) + "\n" + dump));
        if (format == kJp2)
            QVERIFY(openJpegDecodes(output));

        // the profile describes the pixels: it stays either way (a JPEG XL
        // file holds it in its code stream, where only its decoder finds it)
        if (format == kJxl) {
            // the decoder describes the stored colour space in a profile of
            // its own making: the same primaries
            const QJsonObject decoded = decodedJxlTags(output);
            for (const char* column : { "ICC_Profile:RedMatrixColumn",
                     "ICC_Profile:GreenMatrixColumn", "ICC_Profile:BlueMatrixColumn" }) {
                const QStringList got = decoded.value(column).toString().split(' ');
                const QStringList want = m_source.value(column).toString().split(' ');
                QCOMPARE(got.size(), 3);
                QCOMPARE(want.size(), 3);
                for (int i = 0; i < 3; ++i)
                    QVERIFY2(qAbs(got[i].toDouble() - want[i].toDouble()) < 0.002,
                        qPrintable(QString::fromLatin1(column) + ": " + got.join(' ') + " / "
                            + want.join(' ')));
            }
        } else {
            QCOMPARE(tags.value("ICC_Profile:ProfileDescription"),
                m_source.value("ICC_Profile:ProfileDescription"));
        }
        // the pixels are upright now
        QVERIFY2(tags.value("IFD0:Orientation").toInt(1) == 1, qPrintable(dump));
        for (const QString& key : tags.keys())
            QVERIFY2(!key.startsWith("IFD1:"), qPrintable("a stale thumbnail: " + key));
        if (ticked) {
            QCOMPARE(tags.value("ExifIFD:ExifImageWidth").toInt(), width);
            QCOMPARE(tags.value("ExifIFD:ExifImageHeight").toInt(), height);
        }
        // the resolution is the source's, or the one asked for with a resize
        QCOMPARE(qRound(dpiOf(tags)), resized ? 300 : 240);
    }

    void pngAndTiffSourcesKeepTheirMetadata_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("carried");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("ticked");

        const vips::VImage p3
            = test::markedPicture(kWidth, kHeight)
                  .icc_export(vips::VImage::option()->set("output_profile", "p3"));
        // PNG keeps IPTC in a hexadecimal text chunk whose name has spaces,
        // next to the EXIF chunk, the XMP and a comment.
        const QString png = m_dir.filePath(QStringLiteral("png-source-iptc-in-a-text-chunk.png"));
        QVERIFY(test::writeWithVips(engine::Image(p3), png));
        QVERIFY(tagArgumentsApplied(png,
            kCameraTagArguments + QStringList { "-PNG:Comment=Scanned at the harbour office" }));
        QStringList all;
        for (const char* tag : kCameraTags)
            all << QLatin1String(tag);
        // TIFF holds the bare IPTC records where a JPEG wraps them in a
        // Photoshop resource block, and its camera tags in its own directory
        // beside the pointers to the EXIF and GPS directories.
        const QString tiff = m_dir.filePath(QStringLiteral("tiff-source-bare-iptc-records.tif"));
        QVERIFY(test::writeWithVips(engine::Image(p3), tiff));
        QVERIFY(tagArgumentsApplied(tiff, kCameraTagArguments));

        for (const QString& source : { png, tiff })
            for (OutputFormat format : { kJpeg, kPng, kTiff })
                for (bool ticked : { true, false })
                    QTest::addRow("%s to %s, %s", qPrintable(QFileInfo(source).suffix()),
                        qPrintable(outputExtension(format).mid(1)), ticked ? "ticked" : "unticked")
                        << source << all << format << ticked;
        // a PNG's EXIF comes without the "Exif" header, a TIFF's is gathered
        // from its directories: the newer formats read both
        QStringList withoutIptc = all;
        withoutIptc.removeIf([](const QString& key) { return key.startsWith("IPTC:"); });
        for (const QString& source : { png, tiff })
            for (OutputFormat format : { kWebp, kHeic })
                QTest::addRow("%s to %s, ticked", qPrintable(QFileInfo(source).suffix()),
                    qPrintable(outputExtension(format).mid(1)))
                    << source << withoutIptc << format << true;
    }

    void pngAndTiffSourcesKeepTheirMetadata()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, carried);
        QFETCH(OutputFormat, format);
        QFETCH(bool, ticked);
        const QJsonObject before = tagsOf(source);
        const QString output = runOne(source, format, ticked, false);
        QVERIFY2(!output.isEmpty(), "the photo was not saved");
        const QJsonObject tags = tagsOf(output);
        const QString dump = QString::fromUtf8(QJsonDocument(tags).toJson());
        QVERIFY2(!tags.contains("ExifTool:Warning"), qPrintable(dump));
        for (const QString& key : carried) {
            QVERIFY2(before.contains(key), qPrintable(key));
            if (ticked)
                QVERIFY2(tags.value(key) == before.value(key), qPrintable(key + "\n" + dump));
            else
                QVERIFY2(!tags.contains(key), qPrintable(key + "\n" + dump));
        }
        QCOMPARE(tags.value("ICC_Profile:ProfileDescription"),
            before.value("ICC_Profile:ProfileDescription"));
        // a PNG's texts go to a PNG with their names whole
        QCOMPARE(tags.contains("PNG:Comment"), ticked && format == kPng && source.endsWith(".png"));
        QVERIFY2(!tags.contains("PNG:Raw"), qPrintable(dump));
        // and a PNG's comment to a JPEG's comment segment
        const bool commentCarried = ticked && format == kJpeg && source.endsWith(".png");
        QCOMPARE(tags.value("File:Comment").toString(),
            commentCarried ? before.value("PNG:Comment").toString() : QString());
        // the IPTC the XMP lacks (the copyright) is added to it where there is
        // no IPTC block
        if (ticked && iptcInXmp(format))
            QVERIFY2(iptcMissingFromXmp(before, tags).isEmpty(),
                qPrintable(iptcMissingFromXmp(before, tags) + "\n" + dump));
    }

    void tiffSourceOnItsSideKeepsItsExif_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<OutputFormat>("format");

        // stored on its side, as a camera that writes TIFF stores it, in
        // either byte order (its EXIF directories share the file's)
        const vips::VImage p3
            = test::markedPicture(kWidth, kHeight)
                  .rot270()
                  .icc_export(vips::VImage::option()->set("output_profile", "p3"));
        const QString little = m_dir.filePath(QStringLiteral("tiff-on-its-side-little-endian.tif"));
        QVERIFY(test::writeWithVips(engine::Image(p3), little));
        const QString big = m_dir.filePath(QStringLiteral("tiff-on-its-side-big-endian.tif"));
        int exitCode = -1;
        test::run(QStringLiteral("tiffcp"), { "-B", little, big }, &exitCode);
        QCOMPARE(exitCode, 0);
        for (const QString& path : { little, big })
            QVERIFY(tagArgumentsApplied(
                path, kCameraTagArguments + QStringList { QStringLiteral("-Orientation#=6") }));

        for (const auto& [order, source] :
            { std::pair { "little-endian", little }, { "big-endian", big } })
            for (OutputFormat format : { kJpeg, kPng, kTiff, kWebp, kJp2 })
                QTest::addRow("%s to %s", order, qPrintable(outputExtension(format).mid(1)))
                    << source << format;
    }

    void tiffSourceOnItsSideKeepsItsExif()
    {
        QFETCH(QString, source);
        QFETCH(OutputFormat, format);
        const QJsonObject before = tagsOf(source);
        QCOMPARE(before.value("IFD0:Orientation").toInt(), 6);
        const QString output = runOne(source, format, true, false);
        const SavedTags saved = savedTags(output, kWidth, kHeight);
        QVERIFY2(saved.problem.isEmpty(), qPrintable(saved.problem));
        const QJsonObject& tags = saved.tags;
        const QString& dump = saved.dump;
        for (const char* tag : kCameraTags) {
            const QString key = QLatin1String(tag);
            QVERIFY2(before.contains(key), tag);
            if (!(withoutIptc(format) && key.startsWith("IPTC:")))
                QVERIFY2(tags.value(key) == before.value(key), qPrintable(key + "\n" + dump));
        }
        QVERIFY2(tags.value("IFD0:Orientation").toInt(1) == 1, qPrintable(dump));
    }

    void iptcBecomesXmpWhereThereIsNoIptcBlock_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QJsonObject>("expected"); // the XMP tags, as exiftool reads them
        QTest::addColumn<OutputFormat>("format");

        // Texts with letters beyond ASCII and XML's own characters.
        const QStringList iptc = { QStringLiteral("-IPTC:Keywords=Hafen"),
            QStringLiteral("-IPTC:Keywords=Boote & Segel"),
            QStringLiteral("-IPTC:By-line=Zo\u00eb Fotografin"),
            QStringLiteral("-IPTC:CopyrightNotice=\u00a9 2024 Hafenamt"),
            QStringLiteral("-IPTC:Caption-Abstract=Boote <am> \"S\u00fcd\"-Kai"),
            QStringLiteral("-IPTC:City=Hamburg"), QStringLiteral("-IPTC:DateCreated=2024:05:17"),
            QStringLiteral("-IPTC:TimeCreated=14:03:21+02:00") };
        const QJsonObject fromIptc {
            { "XMP-dc:Subject", QJsonArray { "Hafen", "Boote & Segel" } },
            { "XMP-dc:Creator", QStringLiteral("Zo\u00eb Fotografin") },
            { "XMP-dc:Rights", QStringLiteral("\u00a9 2024 Hafenamt") },
            { "XMP-dc:Description", QStringLiteral("Boote <am> \"S\u00fcd\"-Kai") },
            { "XMP-photoshop:City", "Hamburg" },
            { "XMP-photoshop:DateCreated", "2024:05:17 14:03:21+02:00" },
        };
        // Newer XMP beside the IPTC: its subject and rights stay.
        QJsonObject xmpWins = fromIptc;
        xmpWins.insert("XMP-dc:Subject", QJsonArray { "Neuer Hafen", "Kai" });
        xmpWins.insert("XMP-dc:Rights", QStringLiteral("\u00a9 2025 Hafenamt"));

        const vips::VImage picture = test::markedPicture(kWidth, kHeight);
        struct Source {
            const char* name;
            QStringList arguments;
            QJsonObject expected;
        };
        const Source sources[] = {
            // exiftool writes IPTC in Latin-1 unless told otherwise
            { "latin-1", iptc, fromIptc },
            { "utf-8 declared", iptc + QStringList { "-IPTC:CodedCharacterSet=UTF8" }, fromIptc },
            { "utf-8 undeclared", QStringList { "-charset", "iptc=UTF8" } + iptc, fromIptc },
            { "with newer xmp",
                iptc
                    + QStringList { "-XMP-dc:Subject=Neuer Hafen", "-XMP-dc:Subject=Kai",
                        QStringLiteral("-XMP-dc:Rights=\u00a9 2025 Hafenamt") },
                xmpWins },
        };
        for (const Source& s : sources) {
            const QString path = m_dir.filePath(
                QStringLiteral("iptc-%1.jpg").arg(QString::fromLatin1(s.name).replace(' ', '-')));
            QVERIFY(test::writeWithVips(engine::Image(picture), path));
            QVERIFY(tagArgumentsApplied(path, s.arguments));
            for (OutputFormat format : { kWebp, kAvif, kHeic, kJxl, kJp2 })
                QTest::addRow("%s to %s", s.name, qPrintable(outputExtension(format).mid(1)))
                    << path << s.expected << format;
        }
    }

    void iptcBecomesXmpWhereThereIsNoIptcBlock()
    {
        QFETCH(QString, source);
        QFETCH(QJsonObject, expected);
        QFETCH(OutputFormat, format);
        const QJsonObject before = tagsOf(source);
        QVERIFY(before.contains("IPTC:Keywords"));
        const QString output = runOne(source, format, true, false);
        QVERIFY2(!output.isEmpty(), "the photo was not saved");
        const QJsonObject tags = tagsOf(output);
        const QString dump = QString::fromUtf8(QJsonDocument(tags).toJson());
        QVERIFY2(!tags.contains("ExifTool:Warning"), qPrintable(dump));
        for (const QString& key : expected.keys())
            QVERIFY2(tags.value(key) == expected.value(key), qPrintable(key + "\n" + dump));
        // a JP2 file holds the records themselves too
        if (!withoutIptc(format))
            QCOMPARE(tags.value("IPTC:Keywords"), before.value("IPTC:Keywords"));
    }

    void jpegCommentFollowsTheAttributesChoice_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("resized");
        // (the output folders are named after the rows)
        QTest::newRow("commented to jpg, ticked") << true << false;
        QTest::newRow("commented to jpg, ticked, 600 wide") << true << true;
        QTest::newRow("commented to jpg, unticked") << false << false;
    }

    void jpegCommentFollowsTheAttributesChoice()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, resized);
        const QString comment
            = QStringLiteral("Harbour office, pier 3 \u2013 scanned\nsecond line");
        const QString source = m_dir.filePath(QStringLiteral("camera-photo-with-a-comment.jpg"));
        if (!QFile::exists(source)) {
            QVERIFY(QFile::copy(m_photo, source));
            QVERIFY(tagArgumentsApplied(source, { QStringLiteral("-Comment=") + comment }));
        }
        QCOMPARE(tagsOf(source).value("File:Comment").toString(), comment);
        const QString output = runOne(source, kJpeg, ticked, resized);
        QVERIFY2(!output.isEmpty(), "the photo was not saved");

        const vips::VImage pixels = vips::VImage::new_from_file(output.toUtf8().constData());
        QCOMPARE(pixels.width(), resized ? 600 : kWidth);
        QVERIFY2(uprightProblem(pixels).isEmpty(), qPrintable(uprightProblem(pixels)));
        const QJsonObject tags = tagsOf(output);
        const QString dump = QString::fromUtf8(QJsonDocument(tags).toJson());
        QVERIFY2(!tags.contains("ExifTool:Warning"), qPrintable(dump));
        QCOMPARE(tags.value("File:Comment").toString(), ticked ? comment : QString());
        // the segments around it are whole
        QCOMPARE(tags.value("IFD0:Make"),
            ticked ? m_source.value("IFD0:Make") : QJsonValue(QJsonValue::Undefined));
        QCOMPARE(tags.value("ICC_Profile:ProfileDescription"),
            m_source.value("ICC_Profile:ProfileDescription"));
    }

    void pdfDocumentInfoFollowsTheAttributesChoice_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }

    void pdfDocumentInfoFollowsTheAttributesChoice()
    {
        QFETCH(bool, ticked);
        const QString source = m_dir.filePath(QStringLiteral("document-with-info.pdf"));
        if (!QFile::exists(source)) {
            const engine::Image page = engine::withResolution(
                engine::Image(test::markedPicture(kWidth, kHeight).resize(0.25)), 110, 110);
            const double w = engine::pdfWidthPoints(page);
            const double h = engine::pdfHeightPoints(page);
            const engine::PdfInfo info { "Harbour survey", "A. Photographer", "Boats",
                "harbour, boats", "Scanner" };
            QVERIFY(engine::savePdf({ page }, { engine::PdfPage { w, h, { { 0, 0, 0, w, h } } } },
                info, 80, source.toStdString())
                        .ok());
        }
        const QString output = runOne(source, kPdf, ticked, false);
        QVERIFY2(!output.isEmpty(), "the document was not saved");
        const QJsonObject before = tagsOf(source);
        const QJsonObject tags = tagsOf(output);
        for (const char* tag : { "PDF:Title", "PDF:Author", "PDF:Subject", "PDF:Keywords" }) {
            const QString key = QLatin1String(tag);
            QVERIFY2(before.contains(key), tag);
            if (ticked)
                QCOMPARE(tags.value(key), before.value(key));
            else
                QVERIFY2(!tags.contains(key), qPrintable(key));
        }
    }

    void damagedMetadataKeepsThePhoto_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("kept"); // a tag that survives, if any

        const vips::VImage upright = test::markedPicture(kWidth, kHeight);
        const vips::VImage onItsSide = upright.rot270();
        const auto cameraPhoto = [&](const QString& name) {
            const QString path = m_dir.filePath(name);
            return writeCameraPhoto(path, onItsSide, 6) ? path : QString();
        };

        // Pixels stored upright; an orientation past 8 means nothing: taken as 1.
        const QString orientation9 = m_dir.filePath("orientation-9-out-of-range.jpg");
        QVERIFY(writeCameraPhoto(orientation9, upright, 9));
        QTest::newRow("orientation 9") << orientation9 << "IFD0:Make";

        // The pointer to the EXIF sub-directory leads past the end of the file.
        const QString pastTheEnd = cameraPhoto("exif-ifd-pointer-outside-the-file.jpg");
        QVERIFY(writeEdited(pastTheEnd, edited(pastTheEnd, kExifHeader, [](QByteArray& p) {
            const auto [ifd, length] = ifd0Of(p);
            for (qsizetype e = ifd + 2; e + 12 <= ifd + length - 4; e += 12)
                if (readLe(p, e, 2) == 0x8769)
                    writeLe32(p, e + 8, 0x7ffffff0);
        })));
        QTest::newRow("EXIF pointer outside the file") << pastTheEnd << "XMP-dc:Creator";

        // The EXIF block ends right after IFD0's entries: the values they point
        // to, the sub-directories and the thumbnail are cut off.
        const QString truncated = cameraPhoto("exif-truncated-after-ifd0.jpg");
        QVERIFY(writeEdited(truncated, edited(truncated, kExifHeader, [](QByteArray& p) {
            const auto [ifd, length] = ifd0Of(p);
            p.truncate(ifd + length - 4);
        })));
        QTest::newRow("EXIF truncated") << truncated << "IPTC:Keywords";

        // An XMP packet that is not XML.
        const QString notXml = cameraPhoto("xmp-packet-not-xml.jpg");
        QVERIFY(writeEdited(notXml, edited(notXml, kXmpHeader, [](QByteArray& p) {
            p = kXmpHeader + QByteArray("<x:xmpmeta <<< this is not & XML\x01\x02 ><rdf");
        })));
        QTest::newRow("XMP not XML") << notXml << "IFD0:Make";

        // A TIFF's EXIF, gathered from its directories.
        const auto cameraTiff = [&](const QString& name) {
            const QString path = m_dir.filePath(name);
            return test::writeWithVips(engine::Image(upright), path)
                    && tagArgumentsApplied(path, kCameraTagArguments)
                ? path
                : QString();
        };
        constexpr quint16 kExifPointer = 0x8769;
        constexpr quint16 kGpsPointer = 0x8825;
        constexpr quint16 kGpsLatitude = 0x0002;

        // The EXIF directory lies past the end of the file: the camera tags
        // of the main directory still go.
        const QString tiffPastTheEnd = cameraTiff("tiff-exif-pointer-outside-the-file.tif");
        QVERIFY(writeEdited(tiffPastTheEnd, editedTiff(tiffPastTheEnd, [&](QByteArray& f) {
            const qsizetype slot = tiffValueSlot(f, readLe(f, 4, 4), kExifPointer);
            if (slot < 0)
                return false;
            writeLe32(f, slot, 0x7ffffff0);
            return true;
        })));
        QTest::newRow("TIFF EXIF pointer outside the file") << tiffPastTheEnd << "IFD0:Make";

        // The EXIF directory claims more entries than the file holds.
        const QString tiffTooMany = cameraTiff("tiff-exif-directory-runs-past-the-end.tif");
        QVERIFY(writeEdited(tiffTooMany, editedTiff(tiffTooMany, [&](QByteArray& f) {
            const qsizetype slot = tiffValueSlot(f, readLe(f, 4, 4), kExifPointer);
            if (slot < 0)
                return false;
            const qsizetype exif = readLe(f, slot, 4);
            f[exif] = char(0xff);
            f[exif + 1] = char(0xff);
            return true;
        })));
        QTest::newRow("TIFF EXIF directory past the end") << tiffTooMany << "GPS:GPSLatitude";

        // One GPS value lies outside the file: the others stay.
        const QString tiffGps = cameraTiff("tiff-gps-value-outside-the-file.tif");
        QVERIFY(writeEdited(tiffGps, editedTiff(tiffGps, [&](QByteArray& f) {
            const qsizetype pointer = tiffValueSlot(f, readLe(f, 4, 4), kGpsPointer);
            const qsizetype slot
                = pointer < 0 ? -1 : tiffValueSlot(f, readLe(f, pointer, 4), kGpsLatitude);
            if (slot < 0)
                return false;
            writeLe32(f, slot, 0x7ffffff0);
            return true;
        })));
        QTest::newRow("TIFF GPS value outside the file") << tiffGps << "GPS:GPSLongitude";
    }

    void damagedMetadataKeepsThePhoto()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, kept);
        const QString output = runOne(fixture, kJpeg, true, false);
        QVERIFY2(!output.isEmpty(), "the photo was not saved");
        const vips::VImage pixels = vips::VImage::new_from_file(output.toUtf8().constData());
        const QString problem = uprightProblem(pixels);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QJsonObject tags = tagsOf(output);
        QVERIFY2(
            tags.value("IFD0:Orientation").toInt(1) == 1, qPrintable(QJsonDocument(tags).toJson()));
        QVERIFY2(tags.value(kept) == m_source.value(kept),
            qPrintable(kept + "\n" + QJsonDocument(tags).toJson()));
    }

    // Each metadata choice into every format that holds metadata, read back
    // by exiftool: the camera photo, which also names its place in XMP and
    // IPTC and its owner in EXIF, XMP and IPTC. No copy of the place may stay
    // anywhere in the file where it is to go.
    void metadataChoices_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<MetadataChoice>("choice");
        const std::pair<MetadataChoice, const char*> choices[]
            = { { MetadataChoice::KeepAll, "all" },
                  { MetadataChoice::AllButLocation, "all but location" },
                  { MetadataChoice::CameraDateCopyright, "camera, date, copyright" },
                  { MetadataChoice::RemoveAll, "none" } };
        for (OutputFormat format : { kJpeg, kPng, kTiff, kWebp, kAvif, kHeic, kJxl, kJp2 })
            for (const auto& [choice, name] : choices)
                QTest::addRow("%s, %s", qPrintable(outputExtension(format).mid(1)), name)
                    << format << choice;
    }

    void metadataChoices()
    {
        QFETCH(OutputFormat, format);
        QFETCH(MetadataChoice, choice);
        const QString placed = placedPhoto();
        QVERIFY(!placed.isEmpty());
        // the attributes box says "keep all": the list decides
        const QString output = runOne(placed, format, true, false, choice);
        QVERIFY2(!output.isEmpty(), "the photo was not saved");
        const QJsonObject tags = tagsOf(output);
        const QString dump = QString::fromUtf8(QJsonDocument(tags).toJson());
        QVERIFY2(!tags.contains("ExifTool:Warning"), qPrintable(dump));

        const bool all = choice == MetadataChoice::KeepAll;
        const bool cameraAndOwner = choice != MetadataChoice::RemoveAll;
        const bool theRest = all || choice == MetadataChoice::AllButLocation;
        const auto expect = [&](const char* tag, bool present) {
            if (withoutIptc(format) && QLatin1String(tag).startsWith(QLatin1String("IPTC:")))
                return;
            QVERIFY2(tags.contains(QLatin1String(tag)) == present,
                qPrintable(QStringLiteral("%1 %2\n").arg(QLatin1String(tag),
                               present ? QStringLiteral("missing") : QStringLiteral("kept"))
                    + dump));
        };
        for (const char* place :
            { "GPS:GPSLatitude", "GPS:GPSLongitude", "XMP-exif:GPSLatitude", "XMP-photoshop:City",
                "XMP-iptcCore:Location", "IPTC:City", "IPTC:Country-PrimaryLocationName" })
            expect(place, all);
        for (const QString& key : tags.keys())
            QVERIFY2(all || key.startsWith(QLatin1String("Composite:")) || !key.contains("GPS"),
                qPrintable(key + "\n" + dump));
        // nowhere in the file, in any form (a PNG's texts are compressed:
        // there only exiftool tells)
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (!all)
            QVERIFY(!file.readAll().contains("Harbourtown"));

        for (const char* kept :
            { "IFD0:Make", "IFD0:Model", "ExifIFD:LensModel", "ExifIFD:ExposureTime",
                "ExifIFD:DateTimeOriginal", "IFD0:Copyright", "IFD0:Artist", "XMP-dc:Rights",
                "XMP-dc:Creator", "IPTC:CopyrightNotice", "IPTC:By-line" })
            expect(kept, cameraAndOwner);
        for (const char* rest : { "ExifIFD:SerialNumber", "XMP-dc:Subject", "IPTC:Keywords" })
            expect(rest, theRest);
        if (cameraAndOwner) {
            QCOMPARE(tags.value("IFD0:Copyright"), QJsonValue("\u00a9 2024 A. Photographer"));
            QCOMPARE(tags.value("IFD0:Make"), m_source.value("IFD0:Make"));
        }
        // the colour profile describes the pixels: every choice keeps it
        if (format != kJxl)
            QCOMPARE(tags.value("ICC_Profile:ProfileDescription"),
                m_source.value("ICC_Profile:ProfileDescription"));
        QVERIFY2(tags.value("IFD0:Orientation").toInt(1) == 1, qPrintable(dump));
    }

    // A format without a place for metadata says so in the photo's line,
    // when the photo has metadata to keep.
    void formatsWithoutMetadataSaySo_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<MetadataChoice>("choice");
        QTest::addColumn<QString>("reason");
        QTest::newRow("BMP, all") << OutputFormat::Bmp << MetadataChoice::KeepAll
                                  << QStringLiteral("saved; BMP cannot hold its metadata");
        QTest::newRow("GIF, camera") << OutputFormat::Gif << MetadataChoice::CameraDateCopyright
                                     << QStringLiteral("saved; GIF cannot hold its metadata");
        QTest::newRow("BMP, none") << OutputFormat::Bmp << MetadataChoice::RemoveAll << QString();
        QTest::newRow("JPEG, all") << kJpeg << MetadataChoice::KeepAll << QString();
    }

    void formatsWithoutMetadataSaySo()
    {
        QFETCH(OutputFormat, format);
        QFETCH(MetadataChoice, choice);
        QFETCH(QString, reason);
        QList<PageResult> pages;
        QVERIFY(!runOne(m_photo, format, true, false, choice, &pages).isEmpty());
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.front().reason, reason);
    }

private:
    // The camera photo with its place and its owner named in every block.
    QString placedPhoto()
    {
        const QString path = m_dir.filePath(QStringLiteral("photo-naming-its-place-and-owner.jpg"));
        if (QFileInfo::exists(path))
            return path;
        if (!QFile::copy(m_photo, path)
            || !tagArgumentsApplied(path,
                { QStringLiteral("-Copyright=\u00a9 2024 A. Photographer"),
                    QStringLiteral("-Artist=A. Photographer"),
                    QStringLiteral("-SerialNumber=KW2405-118842"),
                    QStringLiteral("-XMP-dc:Rights=\u00a9 2024 A. Photographer"),
                    QStringLiteral("-XMP-exif:GPSLatitude=48.8583"),
                    QStringLiteral("-XMP-exif:GPSLongitude=2.2945"),
                    QStringLiteral("-XMP-photoshop:City=Harbourtown"),
                    QStringLiteral("-XMP-iptcCore:Location=Harbourtown quay"),
                    QStringLiteral("-IPTC:City=Harbourtown"),
                    QStringLiteral("-IPTC:Country-PrimaryLocationName=Harbourland"),
                    QStringLiteral("-IPTC:CopyrightNotice=\u00a9 2024 A. Photographer"),
                    QStringLiteral("-IPTC:By-line=A. Photographer"), QStringLiteral("-charset"),
                    QStringLiteral("iptc=UTF8") }))
            return {};
        return path;
    }
};

KELBRIN_TEST_MAIN(TestMetadata)
#include "tst_metadata.moc"
