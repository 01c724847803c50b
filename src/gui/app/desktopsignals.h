#pragma once
// What the desktop shows of a run besides the window: its progress on the
// program's launcher entry (the launcher-entry signal docks and task bars
// read over D-Bus) and a notification when it ends (freedesktop
// notifications). Where the session has no bus, or nobody listens, nothing
// happens; no call waits for an answer.
#include <QString>

namespace kelbrin::gui {

class DesktopSignals {
public:
    // The share of the run done, 0 .. 1; told again only when the whole per
    // cent changes.
    void showProgress(double fraction);
    // The launcher entry shows no progress any more.
    void hideProgress();
    // A notification: a title and a line of text.
    void notify(const QString& title, const QString& text);

private:
    int m_percentShown = -1;
};

} // namespace kelbrin::gui
