#pragma once
// frmProcess: the modal window of a processing run. It shows what is being
// done and the progress, and has one button: Cancel while the run goes on,
// Done once it is over (it has no close box).
//
// The run itself works on a thread of its own; its events reach this window
// through queued calls, and its overwrite questions are answered here, on the
// GUI thread, while the run waits. The window never waits for the run's
// thread while that thread may be waiting for an answer.
#include "core/job/job.h"
#include "core/process/processingrun.h"
#include "gui/app/desktopsignals.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace kelbrin::gui {

// How a run ended, in the window's language: runOutcomeText() translated.
QString runOutcomeCaption(const RunSummary& summary);
// The status line of a run's step in the window's language ("Status:
// Applying Filter - Blur"); the outcome's line takes the summary.
QString runStepCaption(
    RunStep step, const QString& filterName, const RunSummary* summary = nullptr);

class ProcessWindow : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString logFolder; // the application data folder, for "notify.wav"
        int startDelayMs = 1000;
        int workerCount = 0; // 0: one per core, as the command line runs
        // the run's workers and page counter; the engine's by default
        PageWorkerFactory workers;
        PageCounter pageCounter;
    };

    ProcessWindow(Job job, Options options, QWidget* parent = nullptr);
    ~ProcessWindow() override;

    bool isFinished() const { return m_finished; }
    bool wasCancelled() const { return m_summary.cancelled; }
    const RunSummary& summary() const { return m_summary; }

    // Cancel while running, Done (closes) once finished.
    void pressCancel();

Q_SIGNALS:
    // a photo's Status cell: "100 %", "skip" or "fail" with its reason
    void rowStatusChanged(int row, const QString& status, const QString& reason);
    // the progress labels changed: "67 %", "2 / 3"
    void progressShown(const QString& percentage, const QString& count);
    // a file was written and put in place (a published output)
    void outputWritten(const QString& path);
    // the run is over
    void runFinished(bool cancelled);
    // an end-of-run action was carried out (for tests)
    void completionAction(const QString& action);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class Bridge;
    void startRun();
    void onPhotoStarted(int row, const QString& source);
    void onProgress(int done, int total);
    void onFinished(const RunSummary& summary);
    OverwriteAnswer askOverwrite(const QString& message);
    SourceReplacement askReplaceSources(int photos);
    void openFolder(const QString& folder);
    void playNotifySound();

    Job m_job;
    Options m_options;
    std::unique_ptr<Bridge> m_bridge;
    std::unique_ptr<ProcessingRun> m_run;
    QThread* m_thread = nullptr;
    QTimer* m_timer = nullptr;
    RunSummary m_summary;
    bool m_started = false;
    bool m_finished = false;
    DesktopSignals m_desktop; // the launcher entry's progress, the notification at the end
    std::atomic<bool> m_closing { false };

    QLabel* m_image = nullptr;
    QLabel* m_totalFilter = nullptr;
    QLabel* m_outputFormat = nullptr;
    QLabel* m_output = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_percentage = nullptr;
    QLabel* m_totalProcess = nullptr;
    QPushButton* m_cancel = nullptr;
    // the photos that failed, with their reasons, shown once the run ends
    QStringList m_failures;
    QPlainTextEdit* m_failureList = nullptr;
};

} // namespace kelbrin::gui
