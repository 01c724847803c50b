#pragma once
// What made each output: a run that skips outputs that are up to date keeps,
// in every folder it writes to, a small text file (".kelbrin-outputs") with a
// line per output written — its name, size and time, and the source file and
// settings it was made from. A later run reads it to tell an output that is
// up to date from one to make again: a changed source, a changed setting, an
// output deleted or replaced since is made again, nothing else.
//
// Several runs may share a folder (shards on one machine or many): each line
// is appended whole under a lock of the file, and the file is compacted (its
// older lines for the same output dropped) by writing a new file and renaming
// it over the old one under the same lock.
#include "core/job/job.h"
#include "core/photos/photopaths.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>

namespace kelbrin {

// The name of the record file in an output folder.
extern const char* const kOutputRecordFile;

// The settings that shape an output of the job: the chain and every setting of
// that output (format and options, size, naming, folder, metadata), as a
// short hash. The output's own name ("Web") is left out.
QByteArray outputFingerprint(const Job& job, int output);

class OutputRecords {
public:
    // Whether `outputPath` is there as a run left it, made from this source
    // as it is now with these settings.
    bool isUpToDate(
        const QString& outputPath, const FileStamp& source, const QByteArray& fingerprint);
    // Whether a run recorded the file as one of its outputs (a photo that
    // appears in a watched folder may be one).
    bool isRecordedOutput(const QString& path);
    // Records the output just written; false when the record file cannot be
    // written (the output itself is safe; it is made again next time).
    bool record(const QString& outputPath, const FileStamp& source, const QByteArray& fingerprint);

private:
    struct Entry {
        FileStamp source;
        QByteArray fingerprint;
        qint64 outputSize = 0;
        qint64 outputModifiedNs = 0;
    };
    using Folder = QHash<QString, Entry>; // file name -> its latest record
    Folder& folder(const QString& path);

    std::mutex m_mutex;
    QHash<QString, Folder> m_folders;
};

} // namespace kelbrin
