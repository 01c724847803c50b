#include "gui/app/desktopsignals.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kelbrin::gui {

namespace {

// The program's desktop file as the launcher-entry signal names it.
QString applicationUri()
{
    return QStringLiteral("application://") + QGuiApplication::desktopFileName()
        + QStringLiteral(".desktop");
}

void sendLauncherUpdate(const QVariantMap& properties)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal
        = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/kelbrin"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << applicationUri() << properties;
    bus.send(signal);
}

} // namespace

void DesktopSignals::showProgress(double fraction)
{
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    if (percent == m_percentShown)
        return;
    m_percentShown = percent;
    sendLauncherUpdate({ { QStringLiteral("progress"), percent / 100.0 },
        { QStringLiteral("progress-visible"), true } });
}

void DesktopSignals::hideProgress()
{
    m_percentShown = -1;
    sendLauncherUpdate(
        { { QStringLiteral("progress"), 0.0 }, { QStringLiteral("progress-visible"), false } });
}

void DesktopSignals::notify(const QString& title, const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app name, replaced id, icon, summary, body, actions, hints, timeout
    call << QGuiApplication::applicationDisplayName() << 0u << QGuiApplication::desktopFileName()
         << title << text << QStringList()
         << QVariantMap { { QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName() } }
         << -1;
    // no answer is awaited: without a notification service the call just fails
    call.setAutoStartService(false);
    bus.send(call);
}

} // namespace kelbrin::gui
