/*
 * Tests whether a folder accepts new files by creating and deleting an empty numbered file.
 * Numbers come from a process-wide atomic counter, so tests made at the same time start from
 * different names.
 */
#include "core/output/folderpermission.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace kelbrin {

namespace {

std::atomic<int> g_writeTests { 0 };

QString testFilePath(const QString& folder, int number)
{
    QString path = QDir::fromNativeSeparators(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QStringLiteral("testsnosh") + QString::number(number) + QStringLiteral(".txt");
}

} // namespace

int nextWriteTestNumber()
{
    int current = g_writeTests.load();
    int next = 0;
    do {
        // Wraps from 32767 to 1; a failed compare-exchange reloads current and the step repeats,
        // which also covers a spurious failure of the weak form.
        next = current >= 32767 ? 1 : current + 1;
    } while (!g_writeTests.compare_exchange_weak(current, next));
    return next;
}

bool canWriteToFolder(const QString& folder, int testNumber)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Someone else's file of the same name is left alone.
    int number = testNumber;
    while (QFileInfo::exists(testFilePath(folder, number)))
        ++number;
    QFile file(testFilePath(folder, number));
    // NewOnly makes the open fail if a file of that name appeared after the exists check, so such
    // a file is never truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    return file.remove();
}

bool canWriteToFolder(const QString& folder)
{
    return canWriteToFolder(folder, nextWriteTestNumber());
}

} // namespace kelbrin
