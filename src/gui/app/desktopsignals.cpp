#include "gui/app/desktopsignals.h"

#include <QAtomicInt>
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

} // namespace

DesktopSignals::DesktopSignals() = default;

DesktopSignals::~DesktopSignals()
{
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection* DesktopSignals::bus()
{
    if (!m_bus) {
        static QAtomicInt made;
        m_connectionName = QStringLiteral("kelbrin-desktop-%1").arg(made.fetchAndAddRelaxed(1));
        // by the address the session gives now: the library keeps the one it
        // read first, and without an address no bus is started for us
        const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        m_bus = std::make_unique<QDBusConnection>(address.isEmpty()
                ? QDBusConnection(m_connectionName)
                : QDBusConnection::connectToBus(address, m_connectionName));
    }
    return m_bus->isConnected() ? m_bus.get() : nullptr;
}

void DesktopSignals::sendLauncherUpdate(double progress, bool visible)
{
    QDBusConnection* connection = bus();
    if (!connection)
        return;
    QDBusMessage signal
        = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/kelbrin"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << applicationUri()
           << QVariantMap { { QStringLiteral("progress"), progress },
                  { QStringLiteral("progress-visible"), visible } };
    connection->send(signal);
}

void DesktopSignals::showProgress(double fraction)
{
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    if (percent == m_percentShown)
        return;
    m_percentShown = percent;
    sendLauncherUpdate(percent / 100.0, true);
}

void DesktopSignals::hideProgress()
{
    m_percentShown = -1;
    sendLauncherUpdate(0.0, false);
}

void DesktopSignals::notify(const QString& title, const QString& text)
{
    QDBusConnection* connection = bus();
    if (!connection)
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
    connection->send(call);
}

} // namespace kelbrin::gui
