#include "gui/process/processwindow.h"

#include "core/output/outputformat.h"

#include "core/imaging/batch.h"
#include "core/output/naming.h"
#include "core/photos/photopaths.h"
#include "core/process/progress.h"
#include "gui/dialogs/dialogs.h"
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
        post([w = m_window, row, source] { w->onPhotoStarted(row, source); });
    }
    void statusText(const QString& text) override
    {
        post([w = m_window, text] { w->m_status->setText(text); });
    }
    void rowStatus(int row, PageStatus status, const QString& reason) override
    {
        post([w = m_window, row, status, reason] {
            if (status == PageStatus::Failed && row >= 0 && row < w->m_job.photos.size()) {
                // a photo that fails the same way for several outputs is listed once
                const QString line
                    = fileNameOf(w->m_job.photos[row].path) + QStringLiteral(": ") + reason;
                if (!w->m_failures.contains(line))
                    w->m_failures << line;
            }
            Q_EMIT w->rowStatusChanged(row, statusCellText(status), reason);
        });
    }
    void pageDone(const PageResult& result) override
    {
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
        if (m_window->m_closing)
            return refusal;
        Answer answer = refusal;
        QMetaObject::invokeMethod(
            m_window, [&] { answer = question(); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    template<class F> void post(F f)
    {
        QMetaObject::invokeMethod(m_window, std::move(f), Qt::QueuedConnection);
    }
    ProcessWindow* m_window;
};

ProcessWindow::ProcessWindow(Job job, Options options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_job(std::move(job))
    , m_options(std::move(options))
    , m_bridge(std::make_unique<Bridge>(this))
{
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(QStringLiteral("Processing..."));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* labels = new QVBoxLayout(box);
    const auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), box);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        labels->addWidget(l);
        return l;
    };
    m_image = label("lbImage", "Processing Image: ");
    m_totalFilter = label("lblTotalFilter", "Total Filters: ");
    m_outputFormat = label("lblOutputFormat", "Output Format: ");
    m_output = label("lblOutput", "Output Folder: ");
    m_status = label("lblStatus", "Status: ");
    layout->addWidget(box);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, std::max<int>(1, static_cast<int>(m_job.photos.size())));
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    auto* bottom = new QGridLayout;
    m_percentage = new QLabel(QStringLiteral("0 %"), this);
    m_percentage->setObjectName(QStringLiteral("lblPercentage"));
    m_percentage->setAlignment(Qt::AlignCenter);
    m_totalProcess = new QLabel(this);
    m_totalProcess->setObjectName(QStringLiteral("lblTotalProcess"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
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
    m_closing = true;
    if (m_run)
        m_run->cancel();
    if (m_thread) {
        // answer any question the run is still asking, then let it end
        while (!m_thread->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_thread->wait();
        delete m_thread;
    }
}

void ProcessWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started && !m_timer->isActive())
        m_timer->start();
}

void ProcessWindow::startRun()
{
    if (m_started)
        return;
    m_started = true;
    m_cancel->setEnabled(true);
    m_cancel->setText(QStringLiteral("Cancel"));

    // the command line's set-up: one pipeline thread per worker, while the run lasts
    auto batch = std::make_shared<imaging::BatchSetup>();
    RunServices services;
    useBatch(services, *batch);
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
    m_thread = QThread::create([this, batch] { m_summary = m_run->PhotoProcessingNow(); });
    m_thread->start();
}

void ProcessWindow::onPhotoStarted(int, const QString& source)
{
    const JobSettings& s = m_job.settings;
    m_image->setText(QStringLiteral("Processing Image: ") + fileNameOf(source));
    m_totalFilter->setText(
        QStringLiteral("Total Filters: ") + QString::number(countTickedFilters(m_job.chain)));
    const auto folderOf = [](const OutputSpec& output) {
        return output.folder.besideSource ? QStringLiteral("Source photo's folder")
                                          : output.folder.path;
    };
    if (s.outputCount() == 1) {
        m_outputFormat->setText(QStringLiteral("Output Format: ") + formatCaption(s.output.format));
        m_output->setText(QStringLiteral("Output Folder: ") + folderOf(s.output));
        return;
    }
    // several outputs: each one's format extension, and the folders
    QStringList formats;
    QStringList folders;
    for (const OutputSpec& output : s.outputs()) {
        formats << outputExtension(output.format).mid(1).toUpper();
        if (!folders.contains(folderOf(output)))
            folders << folderOf(output);
    }
    m_outputFormat->setText(QStringLiteral("Output Formats: %1 (%2 outputs)")
                                .arg(formats.join(QStringLiteral(", ")))
                                .arg(s.outputCount()));
    m_output->setText((folders.size() == 1 ? QStringLiteral("Output Folder: ")
                                           : QStringLiteral("Output Folders: "))
        + folders.join(QStringLiteral(", ")));
}

void ProcessWindow::onProgress(int done, int total)
{
    if (done == 0)
        return; // the window shows its load captions until a photo is done
    m_progress->setMaximum(std::max(1, total));
    m_progress->setValue(done);
    m_percentage->setText(progressPercentText(done, total));
    m_totalProcess->setText(progressCountText(done, total));
    m_desktop.showProgress(static_cast<double>(done) / std::max(1, total));
    Q_EMIT progressShown(m_percentage->text(), m_totalProcess->text());
}

void ProcessWindow::onFinished(const RunSummary& summary)
{
    if (m_thread)
        m_thread->wait();
    m_finished = true;
    m_cancel->setText(QStringLiteral("Done"));
    m_cancel->setEnabled(true);
    // the photos actually finished, also after a cancel
    const int total = static_cast<int>(m_job.photos.size());
    const int done = summary.photosFinished;
    m_progress->setMaximum(std::max(1, total));
    m_progress->setValue(done);
    m_percentage->setText(progressPercentText(done, total));
    m_totalProcess->setText(progressCountText(done, total));
    // no photo is being processed any more; the status line has the outcome
    m_image->setText(summary.cancelled ? QStringLiteral("Processing stopped.")
                                       : QStringLiteral("Processing finished."));
    if (!m_failures.isEmpty()) {
        m_failureList->setPlainText(QStringLiteral("Failed photos:\n") + m_failures.join(u'\n'));
        // a few lines high; a longer list scrolls
        m_failureList->setMaximumHeight(m_failureList->fontMetrics().lineSpacing() * 7);
        m_failureList->show();
        resize(width(), sizeHint().height());
    }
    m_desktop.hideProgress();
    // for a user who went on with something else meanwhile
    m_desktop.notify(summary.cancelled ? QStringLiteral("Processing stopped")
                                       : QStringLiteral("Processing finished"),
        runOutcomeText(summary));
    Q_EMIT runFinished(summary.cancelled);
}

void ProcessWindow::pressCancel()
{
    if (m_finished) {
        accept();
        return;
    }
    if (!m_run) {
        // pressed before the run started: start it at once, cancelled
        m_timer->stop();
        startRun();
    }
    m_run->cancel();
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
    return dialogs().replaceSources(this, sourceReplacementQuestion(photos));
}

void ProcessWindow::openFolder(const QString& folder)
{
    QDir().mkpath(folder);
    openWithDesktop(this, DesktopOpen::Folder, folder);
    Q_EMIT completionAction(QStringLiteral("open ") + folder);
}

void ProcessWindow::playNotifySound()
{
    const QString sound = m_options.logFolder + QStringLiteral("/notify.wav");
    Q_EMIT completionAction(QStringLiteral("sound ") + sound);
    if (!QFileInfo(sound).isFile())
        return; // silent when the sound is not installed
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
    const QMessageBox::StandardButton answer
        = dialogs().message(this, QMessageBox::Question, QStringLiteral("Cancel processing"),
            QStringLiteral("Stop processing? The photos saved so far are kept."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes && !m_finished)
        pressCancel();
}

} // namespace kelbrin::gui
