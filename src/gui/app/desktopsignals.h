#pragma once
// What the desktop shows of a run besides the window: its progress on the
// program's launcher entry (the launcher-entry signal docks and task bars
// read over D-Bus) and a notification when it ends (freedesktop
// notifications). Where the session has no bus, or nobody listens, nothing
// happens; no call waits for an answer.
#include <QString>

#include <memory>

class QDBusConnection;

namespace kelbrin::gui {

class DesktopSignals {
public:
    DesktopSignals();
    ~DesktopSignals();
    DesktopSignals(const DesktopSignals&) = delete;
    DesktopSignals& operator=(const DesktopSignals&) = delete;

    // The share of the run done, 0 .. 1; told again only when the whole per
    // cent changes.
    void showProgress(double fraction);
    // The launcher entry shows no progress any more.
    void hideProgress();
    // A notification: a title and a line of text.
    void notify(const QString& title, const QString& text);

private:
    // The session bus as it is now (its address may have changed since the
    // program started); connected at the first use, nothing without one.
    QDBusConnection* bus();
    void sendLauncherUpdate(double progress, bool visible);

    int m_percentShown = -1;
    QString m_connectionName;
    std::unique_ptr<QDBusConnection> m_bus;
};

} // namespace kelbrin::gui
