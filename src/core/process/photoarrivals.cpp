#include "core/process/photoarrivals.h"

#include "core/photos/photopaths.h"

#include <QFile>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        writing = errno == EAGAIN || errno == EBUSY;
    ::close(fd);
    return writing;
}

QStringList PhotoArrivals::look()
{
    QStringList complete;
    QSet<QString> present;
    for (const QString& folder : std::as_const(m_folders)) {
        for (const QString& path : photosInFolder(folder, m_subfolders).value_or(QStringList())) {
            struct stat st { };
            if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            present.insert(path);
            const qint64 size = st.st_size;
            const qint64 time
                = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
            Seen& seen = m_seen[path];
            const bool unchanged = seen.size == size && seen.modifiedNs == time && size > 0;
            seen.size = size;
            seen.modifiedNs = time;
            // a file found complete is not asked again while it stays as it was
            seen.complete = unchanged && (seen.complete || !isOpenForWriting(path));
            if (seen.complete)
                complete.append(path);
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
