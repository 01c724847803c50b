#pragma once
// Undo and redo for the job. Each change of the photos, the filter chain or
// the output settings becomes one step of an undo stack, recorded as the job
// after the change; undoing a step puts the job back as it was before it,
// byte for byte as a project would be written. The window's modified mark is
// the stack's distance from its clean state (the job as last saved or
// opened), so a command that changes nothing (a menu opened and dismissed,
// an editor cancelled) no longer marks the project.
//
// The pages report a change through MainWindow::setModified(true) as before:
// the history compares the job with the state it recorded last and records
// a step only when they differ. A change reported before it is made (the
// photo commands mark first, then ask for files) is caught as well: the
// history looks again when the event that reported it has been handled.
// Changes of one setting in a row (typing in a box) make one step, and so
// do the changes that one event makes.
#include "core/job/job.h"

#include <QObject>

class QUndoStack;

namespace kelbrin::gui {

class MainWindow;

// The job as the window shows it: what a project holds, and the output the
// output page shows (restored with it, but not a change of its own).
struct JobState {
    Job job;
    int shownOutput = 0;
};

class JobHistory : public QObject {
    Q_OBJECT
public:
    explicit JobHistory(MainWindow& window);
    ~JobHistory() override;

    QUndoStack* stack() const { return m_stack; }

    // The job may have changed: a step is recorded now when it did, and the
    // job is looked at again once the current event is handled.
    void record();
    // The job as it is now is the saved one (Save): the clean state.
    void markSaved();
    // Another project is shown (start-up, New, Open): the history starts
    // again from it, unmodified.
    void restart();
    bool isModified() const;
    // True while a step is being undone or redone: the pages' reactions to
    // the restored values are not changes of their own.
    bool isRestoring() const { return m_restoring; }

    // Puts the window's job back to `state` (the undo commands call it).
    void restore(const JobState& state);

Q_SIGNALS:
    void modifiedChanged(bool modified);

private:
    void recordNow();

    MainWindow& m_window;
    QUndoStack* m_stack;
    JobState m_recorded; // the job as the last step (or the start) left it
    bool m_restoring = false;
    bool m_lookAgainQueued = false;
    quint64 m_event = 0; // counts the events whose changes were recorded
};

} // namespace kelbrin::gui
