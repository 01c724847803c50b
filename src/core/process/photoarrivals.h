#pragma once
// The photos of watched folders, each taken once it is complete: the same
// size and time at two looks in a row, and not open for writing by any
// process where the file system can tell (a read lease is refused while a
// writer has the file open). A folder that is missing is looked at again
// the next time: it may come back.
#include "core/photos/photopaths.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelbrin {

class PhotoArrivals {
public:
    // With `subfolders`, the photos of their subfolders too.
    PhotoArrivals(QStringList folders, bool subfolders);

    // Looks at every folder once; the photos complete by now, folder by
    // folder in the order given, each by name, as they were seen.
    QList<FileStamp> look();

    const QStringList& folders() const { return m_folders; }

private:
    struct Seen {
        FileStamp stamp;
        bool complete = false; // unchanged since the look before, and not being written
    };
    QStringList m_folders;
    bool m_subfolders = false;
    QHash<QString, Seen> m_seen;
};

// Whether a process has the file open for writing; false when the file system
// cannot tell.
bool isOpenForWriting(const QString& path);

} // namespace kelbrin
