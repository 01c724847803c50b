/*
 * Runs a Job through ProcessingRun with a default batch setup and a FailureLog observer. It
 * returns the summary along with the failure lines and page results the observer gathered.
 * markedPicture builds a grey sRGB frame with a black top-left marker.
 */
#include "support/runsupport.h"

#include "core/imaging/batch.h"

#include <QMutex>
#include <QMutexLocker>

namespace kelbrin::test {

namespace {

class FailureLog : public RunObserver {
public:
    void rowStatus(int row, PageStatus status, const QString& reason) override
    {
        // The lock keeps appends from concurrent observer calls from interleaving.
        QMutexLocker lock(&m_mutex);
        // Only rows that did not end as Saved are logged, as "row N: <status text> <reason>".
        if (status != PageStatus::Saved)
            lines << QStringLiteral("row %1: %2 %3").arg(row).arg(statusCellText(status), reason);
    }
    void pageDone(const PageResult& r) override
    {
        QMutexLocker lock(&m_mutex);
        pages << r;
    }
    QStringList lines;
    QList<PageResult> pages;

private:
    QMutex m_mutex;
};

} // namespace

EngineRun runWithEngine(const Job& job)
{
    // batch and failures are declared before run, so both outlive it.
    const imaging::BatchSetup batch;
    FailureLog failures;
    RunServices services;
    useBatch(services, batch);
    services.observer = &failures;
    ProcessingRun run(job, services);
    EngineRun result;
    result.summary = run.PhotoProcessingNow();
    result.failures = failures.lines;
    result.pages = failures.pages;
    return result;
}

vips::VImage markedPicture(int width, int height)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    // The marker is the top-left quarter in each direction: for 100x80, pixels with x<25 and y<20
    // are 0 and the rest are 210.
    const vips::VImage inMarker
        = (xy.extract_band(0) < width / 4) & (xy.extract_band(1) < height / 4);
    const vips::VImage grey = inMarker.ifthenelse(0, 210).cast(VIPS_FORMAT_UCHAR);
    return vips::VImage::bandjoin({ grey, grey, grey })
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace kelbrin::test
