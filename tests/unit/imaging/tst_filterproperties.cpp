// Properties every filter kind must keep at the sizes users have, through the
// real apply path (the catalogue's applier on the engine target, as a run
// does): a flat colour stays flat where the kind smooths, sharpens or only
// moves pixels; a photo and its half turn give the same picture where the
// kind has no direction of its own; two runs give the same bytes.
//
// Neighbourhood effects scale their reach with the photo above 800 px on the
// short side (pixels::scaleUnit), so faults there show only on large photos:
// the rows at about 1300 x 1250 and at a camera's 24 MP are named after them.
#include "core/filters/catalogue.h"
#include "core/filters/dispatcher.h"
#include "core/imaging/enginetarget.h"
#include "engine/vipsimage.h"
#include "support/testsupport.h"

#include <QDateTime>

#include <cstring>
#include <map>
#include <utility>

using namespace kelbrin;
using vips::VImage;

namespace {

// What a flat colour becomes.
enum class Flat {
    Kept, // the same colour everywhere: smoothing, sharpening, moving pixels
    Uniform, // one colour everywhere, another one: a colour mapping
    Free, // anything: the kind draws, adds grain or frames the photo
};

// How the kind treats a photo and its half turn.
enum class HalfTurn {
    Exact, // the same bytes: the same arithmetic on mirrored neighbourhoods
    Resampled, // the same picture up to bilinear resampling
    Free, // the kind has a direction or an origin of its own
};

struct Behaviour {
    QString value;
    Flat flat;
    HalfTurn halfTurn;
};

// One row per kind, with the reason wherever a property does not hold.
Behaviour behaviourOf(FilterKind kind)
{
    using K = FilterKind;
    switch (kind) {
    // Annotations draw text or a picture at a corner of the photo.
    case K::Date:
        return { QStringLiteral("3;1;DejaVu Sans;14;True;False;16777215;1;RightBottom;0;2"),
            Flat::Free, HalfTurn::Free };
    case K::WatermarkText:
        return { QStringLiteral("Kelbrin;DejaVu Sans;16;False;True;255;1;CenterCenter;0;3"),
            Flat::Free, HalfTurn::Free };
    case K::WatermarkImage: // no image to draw: the photo stays as it is
        return { QStringLiteral("/nonexistent/logo.png;50;RightBottom"), Flat::Kept,
            HalfTurn::Exact };
    // Colour mappings: every pixel on its own.
    case K::Brightness:
        return { QStringLiteral("30"), Flat::Uniform, HalfTurn::Exact };
    case K::ColorBalance:
        return { QStringLiteral("40;0;-40"), Flat::Uniform, HalfTurn::Exact };
    case K::Contrast:
        return { QStringLiteral("40"), Flat::Uniform, HalfTurn::Exact };
    case K::GammaCorrection:
        return { QStringLiteral("-40"), Flat::Uniform, HalfTurn::Exact };
    case K::HueSaturation:
        return { QStringLiteral("30;60;50"), Flat::Uniform, HalfTurn::Exact };
    case K::Grayscale:
    case K::Negative:
    case K::Sepia:
    case K::Fire:
        return { QStringLiteral("0"), Flat::Uniform, HalfTurn::Exact };
    case K::BlackAndWhite: // mode 1, a threshold (the dithered modes spread
                           // errors from the top-left corner)
        return { QStringLiteral("1"), Flat::Uniform, HalfTurn::Exact };
    case K::RedEyeCorrection: // the test colour is not red: nothing to correct
        return { QStringLiteral("0"), Flat::Kept, HalfTurn::Exact };
    // Geometry that only moves pixels.
    case K::Crop: // a rectangle from the top-left corner
        return { QStringLiteral("1;1;20;10"), Flat::Kept, HalfTurn::Free };
    case K::Flip:
        return { QStringLiteral("1;1"), Flat::Kept, HalfTurn::Exact };
    case K::Rotate: // a quarter turn moves pixels only; other angles fill corners
        return { QStringLiteral("90"), Flat::Kept, HalfTurn::Exact };
    case K::AddBorder: // a frame of another colour
        return { QStringLiteral("3;255"), Flat::Free, HalfTurn::Exact };
    case K::RemoveBorder: // a flat photo is all border: what is left is a
                          // matter of the border rule, not of this test
        return { QStringLiteral("0"), Flat::Free, HalfTurn::Free };
    // Smoothing and sharpening.
    case K::Blur:
    case K::Smooth:
    case K::Sharpen:
    case K::EdgeEnhance:
        return { QStringLiteral("3"), Flat::Kept, HalfTurn::Exact };
    case K::Soften: // its wide blur averages blocks counted from the top-left
                    // corner, which a half turn moves when they do not divide
                    // the photo
        return { QStringLiteral("60"), Flat::Kept, HalfTurn::Free };
    case K::Despeckle:
    case K::Dilate:
    case K::Erode:
        return { QStringLiteral("2"), Flat::Kept, HalfTurn::Exact };
    // Light from the top-left: a half turn lights the other side.
    case K::Emboss: // flat areas take the base colour
        return { QStringLiteral("1"), Flat::Uniform, HalfTurn::Free };
    case K::Relief:
        return { QStringLiteral("0"), Flat::Kept, HalfTurn::Free };
    case K::Aqua:
        return { QStringLiteral("1"), Flat::Uniform, HalfTurn::Free };
    // Distortions around the centre.
    case K::MirrorRounded:
        return { QStringLiteral("1"), Flat::Kept, HalfTurn::Resampled };
    case K::Swirl:
    case K::Twirl:
        return { QStringLiteral("70"), Flat::Kept, HalfTurn::Resampled };
    // Waves start their phase at the top-left corner.
    case K::HorizontalWave:
    case K::VerticalWave:
        return { QStringLiteral("20;8"), Flat::Kept, HalfTurn::Free };
    // Blocks from the top-left corner; lines from the top row.
    case K::Pixelize:
        return { QStringLiteral("0"), Flat::Kept, HalfTurn::Free };
    case K::ScanLine: // darkens every other row
        return { QStringLiteral("0"), Flat::Free, HalfTurn::Free };
    // Random, seeded by the photo's pixels: another photo, other grain.
    case K::Noise: // adds grain
        return { QStringLiteral("1"), Flat::Free, HalfTurn::Free };
    case K::Diffuse: // scatters pixels, which on a flat photo are all alike
        return { QStringLiteral("0"), Flat::Kept, HalfTurn::Free };
    }
    return { QStringLiteral("0"), Flat::Free, HalfTurn::Free };
}

FilterContext context()
{
    FilterContext c;
    c.sourcePath = QStringLiteral("/photos/flat.png");
    c.now = [] { return QDateTime(QDate(2026, 12, 24), QTime(14, 7, 9)); };
    c.fileModified = [](const QString&) { return std::optional<QDateTime>(); };
    return c;
}

engine::Image inMemory(const VImage& image)
{
    return engine::Image(
        image.cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .copy_memory());
}

// One entry of the kind applied to the photo as the run applies it.
engine::Image applied(FilterKind kind, const engine::Image& photo)
{
    const FilterKindInfo& info = filterInfo(kind);
    EngineTarget target(photo), scratch;
    const Outcome outcome = applyFilterChain(
        { FilterEntry { QLatin1String(info.displayName), behaviourOf(kind).value, true } }, target,
        scratch, context());
    [&] {
        QVERIFY2(outcome, qPrintable(outcome.reason()));
        QVERIFY2(target.failure(), qPrintable(target.failure().reason()));
    }();
    return inMemory(vipsOf(target.image()));
}

// The test colour: a channel at the top of the range, where a blur whose
// weights sum to more than one clips, and two in the middle.
const std::vector<double> kFlatColour { 255, 200, 128 };

engine::Image flat(int width, int height)
{
    return inMemory(VImage::black(width, height, VImage::option()->set("bands", 3))
                        .new_from_image(kFlatColour));
}

// Gradients, a disc off the centre, a bar and grain: a photo with detail in
// every direction and no symmetry of its own.
engine::Image textured(int width, int height)
{
    const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
    const VImage x = xy[0], y = xy[1];
    VImage rgb = VImage::bandjoin({ x * (200.0 / width) + 30, y * (180.0 / height) + 40,
        (x + y) * (100.0 / (width + height)) + 90 });
    const VImage dx = x - width * 0.62, dy = y - height * 0.4;
    rgb = ((dx * dx + dy * dy) < (height * height * 0.04))
              .ifthenelse(std::vector<double> { 240, 220, 150 }, rgb);
    rgb = ((x > width * 0.2) & (x < width * 0.27))
              .ifthenelse(std::vector<double> { 25, 30, 35 }, rgb);
    rgb = rgb
        + VImage::gaussnoise(
            width, height, VImage::option()->set("sigma", 10.0)->set("mean", 0.0)->set("seed", 5));
    return inMemory(rgb);
}

engine::Image halfTurned(const engine::Image& image)
{
    return inMemory(vipsOf(image).rot(VIPS_ANGLE_D180));
}

// The same image for every row that asks for its size: the 24 MP photo is
// made once.
const engine::Image& flatOfSize(int width, int height)
{
    static std::map<std::pair<int, int>, engine::Image> made;
    auto it = made.find({ width, height });
    if (it == made.end())
        it = made.emplace(std::make_pair(width, height), flat(width, height)).first;
    return it->second;
}

struct Size {
    const char* name;
    int width;
    int height;
};

// Tiny, odd, the classic 800 px, and above 800 px where the reach grows.
constexpr Size kSizes[] = {
    { "3 x 2", 3, 2 },
    { "37 x 23", 37, 23 },
    { "800 x 600", 800, 600 },
    { "exposure kept above 800 px: 1300 x 1250", 1300, 1250 },
};

// The kinds whose reach grows with the photo and that must keep a flat
// colour: the 24 MP rows are for them only (one flat photo, reused).
constexpr FilterKind kGrowingReach[] = { FilterKind::Blur, FilterKind::Smooth, FilterKind::Soften,
    FilterKind::EdgeEnhance, FilterKind::Sharpen };

bool sameBytes(const engine::Image& a, const engine::Image& b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.bands() != b.bands())
        return false;
    size_t sizeA = 0, sizeB = 0;
    void* da = vipsOf(a).write_to_memory(&sizeA);
    void* db = vipsOf(b).write_to_memory(&sizeB);
    const bool same = sizeA == sizeB && std::memcmp(da, db, sizeA) == 0;
    g_free(da);
    g_free(db);
    return same;
}

} // namespace

class TestFilterProperties : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void flatColourStaysFlat_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const FilterKindInfo& info : filterCatalogue()) {
            if (behaviourOf(info.kind).flat == Flat::Free)
                continue;
            for (const Size& size : kSizes)
                QTest::addRow("%s, %s", info.displayName, size.name)
                    << int(info.kind) << size.width << size.height;
        }
        for (const FilterKind kind : kGrowingReach)
            QTest::addRow(
                "%s, exposure kept above 800 px: 24 MP camera photo", filterInfo(kind).displayName)
                << int(kind) << 6000 << 4000;
    }
    void flatColourStaysFlat()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, height);
        const engine::Image result = applied(FilterKind(kind), flatOfSize(width, height));
        QVERIFY(!result.isNull());
        const VImage out = vipsOf(result);
        // one colour everywhere, band by band
        for (int b = 0; b < 3; ++b) {
            const VImage band = out.extract_band(b);
            QCOMPARE(band.min(), band.max());
            if (behaviourOf(FilterKind(kind)).flat == Flat::Kept)
                QCOMPARE(band.min(), kFlatColour[static_cast<size_t>(b)]);
        }
    }

    void halfTurnGivesTheSamePicture_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const FilterKindInfo& info : filterCatalogue()) {
            if (behaviourOf(info.kind).halfTurn == HalfTurn::Free)
                continue;
            for (const Size& size : kSizes)
                QTest::addRow("%s, %s", info.displayName, size.name)
                    << int(info.kind) << size.width << size.height;
        }
    }
    void halfTurnGivesTheSamePicture()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, height);
        const engine::Image photo = textured(width, height);
        const engine::Image turnedResult = halfTurned(applied(FilterKind(kind), photo));
        const engine::Image resultOfTurned = applied(FilterKind(kind), halfTurned(photo));
        QCOMPARE(turnedResult.width(), resultOfTurned.width());
        QCOMPARE(turnedResult.height(), resultOfTurned.height());
        const VImage difference
            = (vipsOf(turnedResult).cast(VIPS_FORMAT_INT) - vipsOf(resultOfTurned)).abs();
        if (behaviourOf(FilterKind(kind)).halfTurn == HalfTurn::Exact) {
            QCOMPARE(difference.max(), 0.0);
            return;
        }
        // Resampled: the same source positions, read by bilinear
        // interpolation from the mirrored neighbours, rounded in float; a
        // bend of one source pixel would show as tens of levels at the edges
        // of the disc and the bar.
        QVERIFY2(difference.max() <= 2, qPrintable(QString::number(difference.max())));
        QVERIFY2(difference.avg() < 0.1, qPrintable(QString::number(difference.avg())));
    }

    void twoRunsGiveTheSameBytes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const FilterKindInfo& info : filterCatalogue())
            for (const Size& size : { kSizes[1], kSizes[3] })
                QTest::addRow("%s, %s", info.displayName, size.name)
                    << int(info.kind) << size.width << size.height;
    }
    void twoRunsGiveTheSameBytes()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, height);
        const engine::Image photo = textured(width, height);
        QVERIFY(sameBytes(applied(FilterKind(kind), photo), applied(FilterKind(kind), photo)));
    }
};

KELBRIN_TEST_MAIN(TestFilterProperties)
#include "tst_filterproperties.moc"
