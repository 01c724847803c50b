// How quickly the windows' previews answer, on one photo, through the cache
// the chain preview and the filter editor use: the standard chain (Sharpen 1,
// Brightness 10, Watermark Text) fitted to an 800 x 600 preview.
//
//   open_ms    photo chosen -> first (approximate) preview ready
//   change_ms  the watermark text changed -> its approximate preview ready
//   exact_ms   photo chosen -> the full-size result ready (what the run makes)
//   exact_change_ms  the change -> its full-size result ready
//   next_ms    the next photo chosen (a copy of PHOTO), whose display copy
//              the window opened in the background while the first was shown
//
//   quick_ms   the quick look alone: the photo loaded for an 800 x 600
//              display copy (decoded small, or a preview it carries)
//
// Beside them, the time libjpeg-turbo's djpeg takes to decode the same photo
// (to /dev/null) whole and at 1/8 (djpeg8_ms), or libheif's heif-convert for
// a HEIF (to raw frames), measured in the same run; each figure is the
// median of ROUNDS (default 5) runs, each from a fresh cache.
//
//   bench_preview PHOTO [ROUNDS] [FIRST]
//   bench_preview --camera-jpeg OUT [PREVIEW_WIDTH]
//
// The photos are kept in large memory pages, as in the window, which the
// kelbrin command starts that way (common/largepages.h); KELBRIN_PAGES=small
// times them in the kernel's default pages.
//
// FIRST names another kind for the chain's first entry, one pass (Dilate:
// a quick look that needs a larger display copy).
//
// --camera-jpeg writes a camera-like photo to measure: 6000 x 4000 (colour
// ramps, waves and grain), quality 92, with a preview PREVIEW_WIDTH wide
// (default 1920: 1920 x 1280) after it in an MPF index, as cameras store
// theirs; 0 writes the same photo without one.
#include "common/largepages.h"
#include "engine/preview.h"
#include "core/imaging/previewcache.h"
#include "core/imaging/startup.h"
#include "engine/vipsimage.h"
#include "support/camerajpeg.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <unistd.h>

using namespace kelbrin;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString g_firstKind = QStringLiteral("Sharpen");

QList<FilterEntry> standardChain(const QString& text)
{
    return {
        { g_firstKind, QStringLiteral("1"), true },
        { QStringLiteral("Brightness"), QStringLiteral("10"), true },
        { QStringLiteral("Watermark Text"),
            text + QStringLiteral(";DejaVu Sans;36;False;False;16777215;1;RightBottom;0;2"), true },
    };
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool check(const Result<imaging::Rendering>& rendering)
{
    if (!rendering) {
        std::fprintf(stderr, "preview failed: %s\n", qPrintable(rendering.reason()));
        return false;
    }
    return true;
}

// A 6000 x 4000 photo as a camera writes one, with a preview `previewWidth`
// wide in its MPF index (none when 0).
int writeCameraLikePhoto(const QString& path, int previewWidth)
{
    constexpr int kWidth = 6000, kHeight = 4000;
    const vips::VImage xy = vips::VImage::xyz(kWidth, kHeight);
    const vips::VImage x = xy.extract_band(0), y = xy.extract_band(1);
    const vips::VImage waves = (x / 37.0).sin() * (y / 53.0).cos() * 90.0 + 128.0;
    const vips::VImage grain = vips::VImage::gaussnoise(
        kWidth, kHeight, vips::VImage::option()->set("sigma", 6.0)->set("mean", 0.0));
    const vips::VImage scene
        = (vips::VImage::bandjoin({ x * (255.0 / kWidth), y * (255.0 / kHeight), waves }) + grain)
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
              .copy_memory();
    test::CameraJpegOptions options;
    options.quality = 92;
    if (previewWidth > 0)
        options.previews << test::JpegPreview { test::PreviewPlace::Mpf,
            QSize(previewWidth, previewWidth * kHeight / kWidth) };
    if (!test::writeCameraJpeg(path, engine::Image(scene), options)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

double runMs(const QString& program, const QStringList& arguments)
{
    QProcess run;
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    run.start(program, arguments);
    run.waitForFinished(-1);
    return msSince(timer);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
            "usage: bench_preview PHOTO [ROUNDS] [FIRST]\n"
            "       bench_preview --camera-jpeg OUT [PREVIEW_WIDTH]\n");
        return 2;
    }
    const char* pages = std::getenv("KELBRIN_PAGES");
    if (!largepages::settle() && !(pages && std::string_view(pages) == "small")) {
        largepages::askBeforeExec();
        ::execv("/proc/self/exe", argv); // returns only when it fails
        largepages::settle();
    }
    if (!imaging::startEngine(argv[0]))
        return 1;
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--camera-jpeg")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: bench_preview --camera-jpeg OUT [PREVIEW_WIDTH]\n");
            return 2;
        }
        return writeCameraLikePhoto(
            QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(0, std::atoi(argv[3])) : 1920);
    }
    const QString photo = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (argc > 3)
        g_firstKind = QString::fromLocal8Bit(argv[3]);
    // the format's own decoder beside us: djpeg for a JPEG, heif-convert
    // (to raw frames) for a HEIF
    const QString suffix = QFileInfo(photo).suffix().toLower();
    const bool heif = suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
    const QString decoder = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
        ? QStandardPaths::findExecutable(QStringLiteral("djpeg"))
        : heif ? QStandardPaths::findExecutable(QStringLiteral("heif-convert"))
               : QString();
    QTemporaryDir scratch;
    const QString next = scratch.filePath(QStringLiteral("next.") + QFileInfo(photo).suffix());
    if (!QFile::copy(photo, next)) {
        std::fprintf(stderr, "cannot copy the photo to %s\n", qPrintable(next));
        return 1;
    }

    FilterContext context;
    context.sourcePath = photo;
    std::vector<double> open, change, exact, exactChange, nextOpen, quick, decode, decodeEighth;
    for (int round = 0; round < rounds; ++round) {
        {
            QElapsedTimer timer;
            timer.start();
            const auto look = engine::loadForDisplay(photo.toStdString(), 0, 800, 600, true);
            if (!look) {
                std::fprintf(stderr, "quick look failed: %s\n", look.reason().c_str());
                return 1;
            }
            quick.push_back(msSince(timer));
        }
        imaging::PreviewCache cache;
        imaging::RenderRequest request;
        request.path = photo;
        request.maxSize = QSize(800, 600);
        request.chain = standardChain(QStringLiteral("© 2026 Sample"));

        QElapsedTimer timer;
        timer.start();
        if (!check(cache.approximate(request, context)))
            return 1;
        open.push_back(msSince(timer));
        if (!check(cache.exact(request, context)))
            return 1;
        exact.push_back(msSince(timer));

        request.chain = standardChain(QStringLiteral("© 2026 Sample Studio"));
        timer.restart();
        if (!check(cache.approximate(request, context)))
            return 1;
        change.push_back(msSince(timer));
        timer.restart();
        if (!check(cache.exact(request, context)))
            return 1;
        exactChange.push_back(msSince(timer));

        // Next: its copy was opened ahead of time, as the chain preview does
        // for the chooser's neighbours once the exact preview is shown.
        if (!cache.prefetch(next, 0, request.maxSize))
            return 1;
        request.path = next;
        timer.restart();
        if (!check(cache.approximate(request, context)))
            return 1;
        nextOpen.push_back(msSince(timer));

        if (!decoder.isEmpty()) {
            const QStringList arguments = heif
                ? QStringList { photo, scratch.filePath(QStringLiteral("frame.y4m")) }
                : QStringList { QStringLiteral("-outfile"), QStringLiteral("/dev/null"), photo };
            decode.push_back(runMs(decoder, arguments));
            if (!heif)
                decodeEighth.push_back(runMs(decoder,
                    QStringList { QStringLiteral("-scale"), QStringLiteral("1/8") } + arguments));
        }
    }
    const double d = median(decode);
    std::printf(
        "open_ms=%.0f change_ms=%.0f exact_ms=%.0f exact_change_ms=%.0f next_ms=%.0f quick_ms=%.1f",
        median(open), median(change), median(exact), median(exactChange), median(nextOpen),
        median(quick));
    if (d > 0)
        std::printf(" %s_ms=%.0f open/%s=%.2f change/%s=%.2f", heif ? "heifconvert" : "djpeg", d,
            heif ? "heifconvert" : "djpeg", median(open) / d, heif ? "heifconvert" : "djpeg",
            median(change) / d);
    if (!decodeEighth.empty())
        std::printf(" djpeg8_ms=%.1f", median(decodeEighth));
    std::printf("\n");
    return 0;
}
