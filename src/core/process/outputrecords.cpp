/*
 * Keeps, for each output folder, an append-only text file recording what made each output, and
 * answers from it whether an output is up to date. OutputRecords reads a folder's file once, under
 * m_mutex, into a cache holding the latest line for each file name. record updates that cache and
 * appends a line under an exclusive flock. When a file holds at least kCompactFrom lines and twice
 * as many lines as outputs, folder compacts it: the latest lines are written to a new file, which
 * is renamed over the old one. LockedRecordFile reopens the file when the one it locked has been
 * replaced that way.
 */
#include "core/process/outputrecords.h"

#include "core/filters/filterentry.h"
#include "core/output/jobsettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin {

const char* const kOutputRecordFile = ".kelbrin-outputs";

namespace {

// A line: "1", the output's file name, its size and time, the source's path,
// size and time, the settings' hash; tab-separated, names percent-encoded.
constexpr char kVersion[] = "1";
// Compacted when it holds this many lines and twice as many as outputs.
constexpr int kCompactFrom = 256;

QByteArray encoded(const QString& text)
{
    // '/' and space stay as they are, while tabs and newlines are percent-escaped, so a name
    // cannot split a line or a field.
    return QUrl::toPercentEncoding(text, "/ ");
}

QString decoded(const QByteArray& text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Loops over partial writes and retries a write interrupted by a signal; any other error, or a
// write of 0 bytes, gives false.
bool writeWhole(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

// Reads to the end of the file; a read error ends the loop and returns what was read so far.
QByteArray readAll(int fd)
{
    QByteArray all;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        all.append(buffer, n);
    }
    return all;
}

// The record file locked for this process, reopened when another one
// replaced it (compacted) while this one waited for the lock.
class LockedRecordFile {
public:
    LockedRecordFile(const QByteArray& path, int flags)
    {
        // After taking the lock, the file at the path must still be the one held (same inode and
        // device). If compact renamed a new file in while this one waited, the lock is on the old
        // file, so it is closed and opened again, up to 8 times; after that, fd() is -1.
        for (int attempt = 0; attempt < 8; ++attempt) {
            m_fd = ::open(path.constData(), flags | O_CLOEXEC, 0644);
            if (m_fd < 0)
                return;
            // Waits for the lock and retries when a signal interrupts it; any other failure gives
            // up, leaving fd() at -1.
            while (::flock(m_fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    close();
                    return;
                }
            }
            struct stat held { };
            struct stat named { };
            if (::fstat(m_fd, &held) == 0 && ::stat(path.constData(), &named) == 0
                && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
                return;
            close();
        }
    }
    ~LockedRecordFile() { close(); }
    LockedRecordFile(const LockedRecordFile&) = delete;
    LockedRecordFile& operator=(const LockedRecordFile&) = delete;
    int fd() const { return m_fd; }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd); // also unlocks
        m_fd = -1;
    }
    int m_fd = -1;
};

struct Parsed {
    QString name;
    qint64 outputSize = 0;
    qint64 outputModifiedNs = 0;
    FileStamp source;
    QByteArray fingerprint;
};

std::optional<Parsed> parseLine(const QByteArray& line)
{
    const QList<QByteArray> f = line.split('\t');
    // A line is used only with exactly 8 fields, version "1", four numbers that parse, and a
    // non-empty name and hash. The empty piece after the last newline, a cut-off line or a line of
    // another version is skipped.
    if (f.size() != 8 || f[0] != kVersion)
        return std::nullopt;
    bool ok[5] = {};
    Parsed p;
    p.name = decoded(f[1]);
    p.outputSize = f[2].toLongLong(&ok[0]);
    p.outputModifiedNs = f[3].toLongLong(&ok[1]);
    p.source.path = decoded(f[4]);
    p.source.size = f[5].toLongLong(&ok[2]);
    p.source.modifiedNs = f[6].toLongLong(&ok[3]);
    p.fingerprint = f[7];
    ok[4] = !p.name.isEmpty() && !p.fingerprint.isEmpty();
    for (bool b : ok) {
        if (!b)
            return std::nullopt;
    }
    return p;
}

QByteArray lineOf(const QString& name, const FileStamp& output, const FileStamp& source,
    const QByteArray& fingerprint)
{
    return QByteArray(kVersion) + '\t' + encoded(name) + '\t' + QByteArray::number(output.size)
        + '\t' + QByteArray::number(output.modifiedNs) + '\t' + encoded(source.path) + '\t'
        + QByteArray::number(source.size) + '\t' + QByteArray::number(source.modifiedNs) + '\t'
        + fingerprint + '\n';
}

// The lines of a record file, the latest for each name last.
struct Contents {
    QHash<QString, QByteArray> latestLine;
    QList<QString> order;
    int lines = 0;
};

Contents contentsOf(const QByteArray& all)
{
    Contents c;
    for (const QByteArray& line : all.split('\n')) {
        const std::optional<Parsed> p = parseLine(line);
        if (!p)
            continue;
        ++c.lines;
        if (!c.latestLine.contains(p->name))
            c.order.append(p->name);
        c.latestLine.insert(p->name, line);
    }
    return c;
}

// Rewrites the file with one line per output, under its lock.
void compact(const QByteArray& path)
{
    const LockedRecordFile file(path, O_RDONLY);
    if (file.fd() < 0)
        return;
    const Contents c = contentsOf(readAll(file.fd()));
    // Example: 300 lines for 100 outputs are compacted to 100 lines, while 300 lines for 200
    // outputs are left as they are.
    if (c.lines < kCompactFrom || c.lines < 2 * c.latestLine.size())
        return; // another run compacted it meanwhile
    QByteArray text;
    for (const QString& name : c.order)
        text += c.latestLine.value(name) + '\n';
    // The temporary name carries the process id, so processes on one machine do not share a
    // temporary file.
    const QByteArray fresh = path + ".new-" + QByteArray::number(::getpid());
    const int out = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return;
    // The data is synced before the rename, so the lines are on disk before the new file takes the
    // record file's name.
    const bool written = writeWhole(out, text) && ::fsync(out) == 0;
    ::close(out);
    // On any failure the temporary file is removed and the old record file stays in place.
    if (!written || ::rename(fresh.constData(), path.constData()) != 0)
        ::unlink(fresh.constData());
}

} // namespace

QByteArray outputFingerprint(const Job& job, int output)
{
    JobSettings one = job.settings;
    // The chosen output's settings take the job's output slot with the name cleared, so renaming
    // an output keeps its hash.
    one.output = job.settings.outputAt(output);
    one.output.name.clear();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const FilterEntry& entry : job.chain) {
        hash.addData(toFilterLine(entry).toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    // Only output settings are hashed, in table order, each as key=value plus a newline; the
    // result is the first 32 hex digits of the SHA-256.
    for (const SettingSpec& spec : jobSettingsTable()) {
        if (!isOutputSetting(spec))
            continue;
        hash.addData(QByteArray(spec.key) + '=' + encodeSetting(one, spec).toUtf8() + '\n');
    }
    return hash.result().toHex().left(32);
}

OutputRecords::Folder& OutputRecords::folder(const QString& path)
{
    auto it = m_folders.find(path);
    if (it != m_folders.end())
        return *it;
    Folder entries;
    const QByteArray file = QFile::encodeName(path + QLatin1Char('/') + kOutputRecordFile);
    QByteArray all;
    // A missing file gives an empty folder; the file is read here without taking its lock.
    if (const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        all = readAll(fd);
        ::close(fd);
    }
    const Contents c = contentsOf(all);
    for (const QByteArray& line : c.latestLine) {
        // contentsOf stored only lines that parsed, so each one parses again here.
        const Parsed p = *parseLine(line);
        entries.insert(p.name, { p.source, p.fingerprint, p.outputSize, p.outputModifiedNs });
    }
    if (c.lines >= kCompactFrom && c.lines >= 2 * c.latestLine.size())
        compact(file);
    // The folder is cached by path and never read again, so lines that other runs append
    // afterwards are not seen by this object.
    return *m_folders.insert(path, entries);
}

bool OutputRecords::isUpToDate(
    const QString& outputPath, const FileStamp& source, const QByteArray& fingerprint)
{
    if (!source.exists())
        return false;
    const QFileInfo info(outputPath);
    // m_mutex guards the folder cache while this run's threads share it.
    std::lock_guard lock(m_mutex);
    const Folder& entries = folder(info.absolutePath());
    const auto it = entries.constFind(info.fileName());
    if (it == entries.constEnd() || it->source != source || it->fingerprint != fingerprint)
        return false;
    const FileStamp now = stampOf(outputPath);
    // The output must still have the recorded size and time; if it was deleted, replaced or
    // touched since, it is made again.
    return now.exists() && now.size == it->outputSize && now.modifiedNs == it->outputModifiedNs;
}

bool OutputRecords::isRecordedOutput(const QString& path)
{
    const QFileInfo info(path);
    std::lock_guard lock(m_mutex);
    return folder(info.absolutePath()).contains(info.fileName());
}

bool OutputRecords::record(
    const QString& outputPath, const FileStamp& source, const QByteArray& fingerprint)
{
    const QFileInfo info(outputPath);
    // The output is stamped as it is now, after being written, so that isUpToDate later compares
    // against this size and time.
    const FileStamp output = stampOf(outputPath);
    if (!output.exists() || !source.exists())
        return false;
    const QString folderPath = info.absolutePath();
    const QByteArray line = lineOf(info.fileName(), output, source, fingerprint);
    std::lock_guard lock(m_mutex);
    // The cache is updated before the file, so this run sees the record even when the append
    // fails.
    folder(folderPath)
        .insert(info.fileName(), { source, fingerprint, output.size, output.modifiedNs });
    const QString file = folderPath + QLatin1Char('/') + kOutputRecordFile;
    const LockedRecordFile locked(QFile::encodeName(file), O_WRONLY | O_CREAT | O_APPEND);
    return locked.fd() >= 0 && writeWhole(locked.fd(), line);
}

} // namespace kelbrin
