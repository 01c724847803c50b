/*
 * Gives the tests engine start-up, whole-file reads and writes, and two folder fixtures that make
 * saves fail. Both fixtures use mountTmpfs(), which runs the system mount command, so mounting
 * works only where the test may mount. ReadOnlyFolder tries plain permissions first and mounts
 * only when a probe write still succeeds. Each destructor undoes its own mount.
 */
#include "support/testsupport.h"

#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/statvfs.h>

namespace kelbrin::test {

void initialiseEngine()
{
    const engine::Status started = engine::initialise("kelbrin-tests");
    // qFatal ends the process, so no test runs against an engine that did not start.
    if (!started)
        qFatal("imaging engine failed to start: %s", started.reason().c_str());
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure.
    return file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace kelbrin::test

namespace kelbrin::test {

namespace {

bool mountTmpfs(const QString& path, const QString& options)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"),
        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
            QStringLiteral("tmpfs"), path });
    // Success needs the command to finish within 10 seconds, exit normally and return 0.
    return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit
        && mount.exitCode() == 0;
}

bool canWriteIn(const QString& folder)
{
    QFile probe(folder + QStringLiteral("/.write-probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& path)
    : m_path(path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // When permissions alone stop the probe write, no mount is needed.
    if (!canWriteIn(path)) {
        m_ok = true;
        return;
    }
    // root: only a read-only file system stops the writes
    m_mounted = mountTmpfs(path, QStringLiteral("ro,size=1m"));
    // The folder counts as read-only only if the mount took and a second probe now fails.
    m_ok = m_mounted && !canWriteIn(path);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), { m_path });
    // The owner gets write permission back after any unmount, so the folder can be removed later.
    QFile::setPermissions(
        m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace kelbrin::test

namespace kelbrin::test {

SmallDisk::SmallDisk(const QString& path, qint64 bytes)
    : m_path(path)
{
    QDir().mkpath(path);
    m_mounted = mountTmpfs(path, QStringLiteral("size=%1").arg(bytes));
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), { m_path });
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(m_path).constData(), &info) != 0)
        return 0;
    // Free bytes for unprivileged writes are available blocks times fragment size, e.g. 256 × 4096
    // = 1,048,576; a failed statvfs gives 0.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

bool SmallDisk::fillLeaving(qint64 bytes)
{
    // E.g. with 1,048,576 free and 4,096 to leave, the filler gets 1,044,480 bytes.
    const qint64 fill = freeBytes() - bytes;
    // When free space is already at or below the target, nothing is written and that counts as
    // success.
    if (fill <= 0)
        return true;
    QFile filler(m_path + QStringLiteral("/filler"));
    // Append mode makes repeated calls add to the same filler file.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return filler.write(QByteArray(static_cast<int>(fill), 'f')) == fill && filler.flush();
}

} // namespace kelbrin::test
