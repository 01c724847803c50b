/*
 * Reads INI files into an IniDocument, writes them through QSaveFile, and provides IniFileView,
 * which reads a file once and answers lookups from memory while reporting a missing file at every
 * lookup, as mdINI::keyValue does.
 */
#include "core/ini/inifile.h"

#include "core/ini/mdini.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace kelbrin {

IniDocument loadIniFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // read what is there, up to the limit (reading the limit itself would
    // reserve it whole for every small file)
    const qint64 size = file.size();
    // A size of 0 may come from a file whose length is not known ahead, so up to the limit is read
    // then; a known size is read whole, cut at kMaxBytes.
    return IniDocument::parse(size > 0 ? file.read(std::min<qint64>(size, IniDocument::kMaxBytes))
                                       : file.read(IniDocument::kMaxBytes));
}

Outcome saveIniFile(const QString& path, const IniDocument& doc)
{
    return writeFileAtomically(path, doc.serialize());
}

Outcome writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A short write counts as a failure; without commit the QSaveFile discards its temporary file,
    // and the path keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Outcome::failure(file.errorString());
    return {};
}

IniFileView::IniFileView(const QString& path, mdINI::MissingFileHandler missing)
    : m_path(path)
    , m_missing(std::move(missing))
    , m_exists(mdINI::iniFileExists(path))
{
    // When the file is missing, m_doc stays empty, so hasSection answers false.
    if (m_exists)
        m_doc = loadIniFile(path);
}

QString IniFileView::keyValue(const QString& section, const QString& key) const
{
    if (!m_exists) {
        mdINI::reportMissingFile(m_path, "GetKeyVal", m_missing);
        return {};
    }
    return m_doc.value(section, key).value_or(QString());
}

} // namespace kelbrin
