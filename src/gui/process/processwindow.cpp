/*
 * Runs a Job on a thread of its own and mirrors it in a modal dialog. A single Bridge serves the
 * ProcessingRun as observer, overwrite resolver and completion actions: events become queued calls
 * on the window, questions become blocking calls answered on the GUI thread. The order is: the
 * constructor fills the labels for the first photo, showEvent starts a single-shot timer, startRun
 * creates the run and its thread, onProgress and onFinished update the labels, and Cancel turns
 * into Done. m_closing, read from both threads, makes every question get its refusal once the
 * window is being destroyed.
 */
#include "gui/process/processwindow.h"

#include "core/output/outputformat.h"

#include "core/imaging/batch.h"
#include "core/output/naming.h"
#include "core/photos/photopaths.h"
#include "core/process/progress.h"
#include "gui/dialogs/dialogs.h"
#include "gui/filters/filtercaptions.h"
#include "gui/output/formatcaptions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace kelbrin::gui {

// Passes the run's events, made on its threads, to the window's thread.
class ProcessWindow::Bridge : public RunObserver,
                              public OverwriteResolver,
                              public RunCompletionActions {
public:
    explicit Bridge(ProcessWindow* window)
        : m_window(window)
    {
    }

    void photoStarted(int row, const QString& source) override
    {
        // The arguments are copied into the lambda, as it runs later on the window's thread, after
        // this call has returned.
        post([w = m_window, row, source] { w->onPhotoStarted(row, source); });
    }
    void stepChanged(RunStep step, const QString& filterName) override
    {
        // the last one is shown with the summary (finished())
        if (step != RunStep::Finished)
            post([w = m_window, step, filterName] {
                w->m_status->setText(runStepCaption(step, filterName));
            });
    }
    void rowStatus(int row, PageStatus status, const QString& reason) override
    {
        post([w = m_window, row, status, reason] {
            // A row outside the job's photos, such as -1, still reaches rowStatusChanged but adds
            // no failure line.
            if (status == PageStatus::Failed && row >= 0 && row < w->m_job.photos.size()) {
                // a photo that fails the same way for several outputs is listed once
                const QString line
                    = fileNameOf(w->m_job.photos[row].path) + QStringLiteral(": ") + reason;
                // For example "a.jpg: cannot read", reported for two outputs of the same photo, is
                // listed once.
                if (!w->m_failures.contains(line))
                    w->m_failures << line;
            }
            Q_EMIT w->rowStatusChanged(row, statusCellText(status), reason);
        });
    }
    void pageDone(const PageResult& result) override
    {
        // Only saved pages send outputWritten; skipped and failed ones send nothing here.
        if (result.status == PageStatus::Saved)
            post([w = m_window, path = result.outputPath] { Q_EMIT w->outputWritten(path); });
    }
    void progress(int done, int total) override
    {
        post([w = m_window, done, total] { w->onProgress(done, total); });
    }
    void finished(const RunSummary& summary) override
    {
        post([w = m_window, summary] { w->onFinished(summary); });
    }
    OverwriteAnswer ask(const QString&, const QString& message) override
    {
        // Capturing `message` by reference holds because askOnWindow does not return until the
        // question has been answered.
        return askOnWindow(OverwriteAnswer::Abort, [&] { return m_window->askOverwrite(message); });
    }
    SourceReplacement replaceSources(int photos) override
    {
        return askOnWindow(
            SourceReplacement::Cancel, [&] { return m_window->askReplaceSources(photos); });
    }
    void openFolder(const QString& folder) override
    {
        post([w = m_window, folder] { w->openFolder(folder); });
    }
    void playNotifySound() override
    {
        post([w = m_window] { w->playNotifySound(); });
    }

private:
    // Asks on the window's thread while the run waits for the answer; the
    // window's thread is never waiting for the run, so this cannot lock up.
    // A closing window answers `refusal`.
    template<class Answer, class Question> Answer askOnWindow(Answer refusal, Question question)
    {
        // Once the destructor has set m_closing, the run gets its refusal at once, without a call
        // across threads.
        if (m_window->m_closing)
            return refusal;
        Answer answer = refusal;
        // BlockingQueuedConnection holds the run's thread until the lambda has run on the window's
        // thread, which keeps `answer` and the captured references alive; called from the window's
        // own thread it would never return, so only the run's thread may ask.
        QMetaObject::invokeMethod(
            m_window, [&] { answer = question(); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    template<class F> void post(F f)
    {
        // The call is queued and returns at once; the run goes on while the window handles the
        // event later.
        QMetaObject::invokeMethod(m_window, std::move(f), Qt::QueuedConnection);
    }
    ProcessWindow* m_window;
};

// Up-to-date photos are counted within summary.skipped, so they are taken off the skipped number:
// 3 saved, 2 skipped of which 1 is up to date, 0 failed gives "3 saved, 1 up to date, 1 skipped, 0
// failed."
QString runOutcomeCaption(const RunSummary& summary)
{
    // as runOutcomeText() words it in English
    const QString upToDate = summary.upToDate > 0
        ? ProcessWindow::tr("%1 up to date, ").arg(summary.upToDate)
        : QString();
    const QString counts = ProcessWindow::tr("%1 saved, %2%3 skipped, %4 failed.")
                               .arg(QString::number(summary.saved), upToDate,
                                   QString::number(summary.skipped - summary.upToDate),
                                   QString::number(summary.failed));
    // Aborted comes before cancelled; "Failed" is used only when nothing was saved or up to date
    // and at least one photo failed, and a run with no photos reads "Completed".
    if (summary.aborted)
        return ProcessWindow::tr("Aborted: %1").arg(counts);
    if (summary.cancelled)
        return ProcessWindow::tr("Cancelled: %1").arg(counts);
    if (summary.saved == 0 && summary.upToDate == 0 && summary.failed > 0)
        return ProcessWindow::tr("Failed: no photo was saved.");
    return ProcessWindow::tr("Completed: %1").arg(counts);
}

QString runStepCaption(RunStep step, const QString& filterName, const RunSummary* summary)
{
    switch (step) {
    case RunStep::Reading:
        return ProcessWindow::tr("Status: %1").arg(ProcessWindow::tr("Reading image..."));
    case RunStep::ApplyingFilter:
        return ProcessWindow::tr("Status: %1")
            .arg(ProcessWindow::tr("Applying Filter - %1").arg(filterCaption(filterName)));
    case RunStep::Saving:
        return ProcessWindow::tr("Status: %1").arg(ProcessWindow::tr("Saving image..."));
    case RunStep::Skipped:
        return ProcessWindow::tr("Status: %1")
            .arg(ProcessWindow::tr("Image Processing Skipped..."));
    case RunStep::OpeningFailed:
        return ProcessWindow::tr("Status: %1").arg(ProcessWindow::tr("Opening image failed..."));
    case RunStep::Finished:
        break;
    }
    // Finished is the only step that falls through to here; without a summary the line is "Status:
    // " with nothing after it.
    return ProcessWindow::tr("Status: %1").arg(summary ? runOutcomeCaption(*summary) : QString());
}

ProcessWindow::ProcessWindow(Job job, Options options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_job(std::move(job))
    , m_options(std::move(options))
    , m_bridge(std::make_unique<Bridge>(this))
{
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(tr("Processing..."));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* labels = new QVBoxLayout(box);
    const auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, box);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        labels->addWidget(l);
        return l;
    };
    m_image = label("lbImage", tr("Processing Image: %1").arg(QString()));
    m_totalFilter = label("lblTotalFilter", tr("Total Filters: %1").arg(QString()));
    m_outputFormat = label("lblOutputFormat", tr("Output Format: %1").arg(QString()));
    m_output = label("lblOutput", tr("Output Folder: %1").arg(QString()));
    m_status = label("lblStatus", tr("Status: %1").arg(QString()));
    layout->addWidget(box);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    // At least 1, as a QProgressBar whose minimum and maximum are both 0 shows a busy animation
    // instead of a bar.
    m_progress->setRange(0, std::max<int>(1, static_cast<int>(m_job.photos.size())));
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    auto* bottom = new QGridLayout;
    m_percentage = new QLabel(QStringLiteral("0 %"), this);
    m_percentage->setObjectName(QStringLiteral("lblPercentage"));
    m_percentage->setAlignment(Qt::AlignCenter);
    m_totalProcess = new QLabel(this);
    m_totalProcess->setObjectName(QStringLiteral("lblTotalProcess"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    bottom->addWidget(m_percentage, 0, 1);
    bottom->addWidget(m_totalProcess, 0, 2, Qt::AlignRight);
    bottom->addWidget(m_cancel, 0, 3);
    bottom->setColumnStretch(0, 1);
    bottom->setColumnStretch(1, 1);
    layout->addLayout(bottom);
    m_failureList = new QPlainTextEdit(this);
    m_failureList->setObjectName(QStringLiteral("txtFailures"));
    m_failureList->setReadOnly(true);
    m_failureList->hide();
    layout->addWidget(m_failureList);
    connect(m_cancel, &QPushButton::clicked, this, &ProcessWindow::pressCancel);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    // The run starts startDelayMs after the window is first shown (1000 ms by default), so the
    // window is on screen with its captions before any work begins.
    m_timer->setInterval(m_options.startDelayMs);
    connect(m_timer, &QTimer::timeout, this, &ProcessWindow::startRun);

    resize(464, 234); // 6960 x 3510 twips

    // What the run will do shows from the first moment, before it starts.
    const int photos = static_cast<int>(m_job.photos.size());
    m_totalProcess->setText(progressCountText(0, photos));
    if (photos > 0)
        onPhotoStarted(0, m_job.photos.first().path);
}

ProcessWindow::~ProcessWindow()
{
    // Set before cancelling, so any question the run asks from here on is refused without a
    // dialog.
    m_closing = true;
    if (m_run)
        m_run->cancel();
    if (m_thread) {
        // answer any question the run is still asking, then let it end
        while (!m_thread->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_thread->wait();
        // QThread::create gives a thread without a parent, so it is deleted here; m_run, destroyed
        // after this body, is no longer in use by then.
        delete m_thread;
    }
}

void ProcessWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent can come again after a hide; m_started and the running timer keep the start to
    // one.
    if (!m_started && !m_timer->isActive())
        m_timer->start();
}

void ProcessWindow::startRun()
{
    // Both the timer and pressCancel can call this; only the first call starts a run.
    if (m_started)
        return;
    m_started = true;
    m_cancel->setEnabled(true);
    m_cancel->setText(tr("Cancel"));

    // the command line's set-up: one pipeline thread per worker, while the run lasts
    auto batch = std::make_shared<imaging::BatchSetup>();
    RunServices services;
    useBatch(services, *batch);
    // Each option replaces the set-up of useBatch only when given: an empty worker factory, an
    // empty page counter or a count of 0 keeps the engine's choice.
    if (m_options.workers)
        services.workers = m_options.workers;
    if (m_options.pageCounter)
        services.pageCounter = m_options.pageCounter;
    if (m_options.workerCount > 0)
        services.workerCount = m_options.workerCount;
    services.resolver = m_bridge.get();
    services.observer = m_bridge.get();
    services.completion = m_bridge.get();
    m_run = std::make_unique<ProcessingRun>(m_job, services);
    // m_summary is written on the run's thread when PhotoProcessingNow returns; onFinished waits
    // for the thread before the window counts as finished.
    m_thread = QThread::create([this, batch] { m_summary = m_run->PhotoProcessingNow(); });
    m_thread->start();
}

void ProcessWindow::onPhotoStarted(int, const QString& source)
{
    const JobSettings& s = m_job.settings;
    m_image->setText(tr("Processing Image: %1").arg(fileNameOf(source)));
    m_totalFilter->setText(tr("Total Filters: %1").arg(countTickedFilters(m_job.chain)));
    const auto folderOf = [](const OutputSpec& output) {
        return output.folder.besideSource ? tr("Source photo's folder") : output.folder.path;
    };
    // One output shows its format caption and folder; several show their extensions, e.g. JPG and
    // PNG into one folder give "Output Formats: JPG, PNG (2 outputs)" and "Output Folder: ...".
    if (s.outputCount() == 1) {
        m_outputFormat->setText(tr("Output Format: %1").arg(formatCaption(s.output.format)));
        m_output->setText(tr("Output Folder: %1").arg(folderOf(s.output)));
        return;
    }
    // several outputs: each one's format extension, and the folders
    QStringList formats;
    QStringList folders;
    for (const OutputSpec& output : s.outputs()) {
        // Drops the first character of the extension and upper-cases the rest, so ".png" gives
        // "PNG".
        formats << outputExtension(output.format).mid(1).toUpper();
        // Folders are listed once each; every output written beside its source shares the caption
        // "Source photo's folder".
        if (!folders.contains(folderOf(output)))
            folders << folderOf(output);
    }
    m_outputFormat->setText(tr("Output Formats: %1 (%2 outputs)")
                                .arg(formats.join(QStringLiteral(", ")))
                                .arg(s.outputCount()));
    const QString folderList = folders.join(QStringLiteral(", "));
    m_output->setText(folders.size() == 1 ? tr("Output Folder: %1").arg(folderList)
                                          : tr("Output Folders: %1").arg(folderList));
}

void ProcessWindow::onProgress(int done, int total)
{
    if (done == 0)
        return; // the window shows its load captions until a photo is done
    // The total comes from the run and the maximum is set again on each call, at least 1; done 2
    // of 3 sets the bar to 2 of 3 and the launcher to 2/3, about 0.67.
    m_progress->setMaximum(std::max(1, total));
    m_progress->setValue(done);
    m_percentage->setText(progressPercentText(done, total));
    m_totalProcess->setText(progressCountText(done, total));
    m_desktop.showProgress(static_cast<double>(done) / std::max(1, total));
    Q_EMIT progressShown(m_percentage->text(), m_totalProcess->text());
}

void ProcessWindow::onFinished(const RunSummary& summary)
{
    // Waits for the run's thread to end, so m_summary is set before Done can close the window.
    if (m_thread)
        m_thread->wait();
    m_finished = true;
    m_cancel->setText(tr("Done"));
    m_cancel->setEnabled(true);
    // the photos actually finished, also after a cancel
    const int total = static_cast<int>(m_job.photos.size());
    // photosFinished is used instead of the last progress event, so a run cancelled after 4 of 10
    // photos ends showing 4 of 10.
    const int done = summary.photosFinished;
    m_progress->setMaximum(std::max(1, total));
    m_progress->setValue(done);
    m_percentage->setText(progressPercentText(done, total));
    m_totalProcess->setText(progressCountText(done, total));
    // no photo is being processed any more; the status line has the outcome
    m_image->setText(summary.cancelled ? tr("Processing stopped.") : tr("Processing finished."));
    m_status->setText(runStepCaption(RunStep::Finished, QString(), &summary));
    if (!m_failures.isEmpty()) {
        m_failureList->setPlainText(tr("Failed photos:") + u'\n' + m_failures.join(u'\n'));
        // a few lines high; a longer list scrolls
        m_failureList->setMaximumHeight(m_failureList->fontMetrics().lineSpacing() * 7);
        m_failureList->show();
        // The window grows to make room for the list, keeping its width.
        resize(width(), sizeHint().height());
    }
    m_desktop.hideProgress();
    // for a user who went on with something else meanwhile
    m_desktop.notify(summary.cancelled ? tr("Processing stopped") : tr("Processing finished"),
        runOutcomeCaption(summary));
    Q_EMIT runFinished(summary.cancelled);
}

void ProcessWindow::pressCancel()
{
    // Once the run is over the same button is Done and closes the window.
    if (m_finished) {
        accept();
        return;
    }
    // Pressed during the start delay: the run is started at once and cancelled right away, so it
    // still reports a summary and the window reaches Done; m_run exists by the next line.
    if (!m_run) {
        // pressed before the run started: start it at once, cancelled
        m_timer->stop();
        startRun();
    }
    m_run->cancel();
    // Disabled so further presses do nothing; reject() reads a disabled button as a cancel already
    // under way.
    m_cancel->setEnabled(false);
}

OverwriteAnswer ProcessWindow::askOverwrite(const QString& message)
{
    if (m_closing)
        return OverwriteAnswer::Abort;
    return dialogs().overwrite(this, message);
}

SourceReplacement ProcessWindow::askReplaceSources(int photos)
{
    if (m_closing)
        return SourceReplacement::Cancel;
    return dialogs().replaceSources(this,
        photos == 1 ? tr("1 photo of the list would be replaced by an output. Replace it?")
                    : tr("%n photos of the list would be replaced by outputs. Replace them?",
                        nullptr, photos));
}

void ProcessWindow::openFolder(const QString& folder)
{
    // The folder, with any missing parents, is created first so that there is something to open.
    QDir().mkpath(folder);
    openWithDesktop(this, DesktopOpen::Folder, folder);
    Q_EMIT completionAction(QStringLiteral("open ") + folder);
}

void ProcessWindow::playNotifySound()
{
    const QString sound = m_options.logFolder + QStringLiteral("/notify.wav");
    // Sent before the file is checked, so the action is reported even when no sound plays.
    Q_EMIT completionAction(QStringLiteral("sound ") + sound);
    if (!QFileInfo(sound).isFile())
        return; // silent when the sound is not installed
    // The first of these players found on the search path is started detached and not waited for;
    // when none is found nothing plays.
    for (const char* player : { "paplay", "pw-play", "aplay" }) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(player));
        if (!program.isEmpty()) {
            QProcess::startDetached(program, { sound });
            return;
        }
    }
}

void ProcessWindow::closeEvent(QCloseEvent* event)
{
    // no close box: only Done closes the window
    if (!m_finished)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ProcessWindow::reject()
{
    if (m_finished) {
        QDialog::reject();
        return;
    }
    // Escape while the run goes on: asked, as cancelling cannot be undone
    if (!m_cancel->isEnabled())
        return; // cancelling already
    const QMessageBox::StandardButton answer = dialogs().message(this, QMessageBox::Question,
        tr("Cancel processing"), tr("Stop processing? The photos saved so far are kept."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // m_finished is checked again because the run can end while the question is open; pressCancel
    // would then close the window instead of cancelling.
    if (answer == QMessageBox::Yes && !m_finished)
        pressCancel();
}

} // namespace kelbrin::gui
