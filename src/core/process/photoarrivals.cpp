/*
 * Reports each photo of the watched folders as complete once its stamp matches the previous call
 * to look(), its size is above zero, and no writer has it open. The complete flag sticks while the
 * stamp stays the same, so the lease check runs once per file. Paths not found on a look lose
 * their entry, so a returning file needs two matching looks again.
 */
#include "core/process/photoarrivals.h"

#include "core/photos/photopaths.h"

#include <QFile>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kelbrin {

PhotoArrivals::PhotoArrivals(QStringList folders, bool subfolders)
    : m_folders(std::move(folders))
    , m_subfolders(subfolders)
{
}

bool isOpenForWriting(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool writing = false;
    // A read lease is granted only while no process writes the file, and is dropped at once. Any
    // error other than EAGAIN or EBUSY counts as not writing.
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        writing = errno == EAGAIN || errno == EBUSY;
    ::close(fd);
    return writing;
}

QList<FileStamp> PhotoArrivals::look()
{
    QList<FileStamp> complete;
    QSet<QString> present;
    for (const QString& folder : std::as_const(m_folders)) {
        for (const QString& path : photosInFolder(folder, m_subfolders).value_or(QStringList())) {
            const FileStamp stamp = stampOf(path);
            if (!stamp.exists())
                continue;
            present.insert(path);
            Seen& seen = m_seen[path];
            // On a path's first look its entry is new, so it never counts as unchanged; an empty
            // file never completes.
            const bool unchanged = seen.stamp == stamp && stamp.size > 0;
            seen.stamp = stamp;
            // a file found complete is not asked again while it stays as it was
            seen.complete = unchanged && (seen.complete || !isOpenForWriting(path));
            if (seen.complete)
                complete.append(stamp);
        }
    }
    // a file gone (or its folder) starts again when it comes back
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = m_seen.erase(it);
    }
    return complete;
}

} // namespace kelbrin
