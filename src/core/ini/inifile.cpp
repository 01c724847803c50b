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
    return IniDocument::parse(size > 0 ? file.read(std::min<qint64>(size, IniDocument::kMaxBytes))
                                       : file.read(IniDocument::kMaxBytes));
}

bool saveIniFile(const QString& path, const IniDocument& doc, QString* error)
{
    return writeFileAtomically(path, doc.serialize(), error);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

IniFileView::IniFileView(const QString& path)
    : m_path(path)
    , m_exists(mdINI::iniFileExists(path))
{
    if (m_exists)
        m_doc = loadIniFile(path);
}

QString IniFileView::GetKeyVal(const QString& section, const QString& key) const
{
    if (!m_exists) {
        mdINI::reportMissingFile(m_path, "GetKeyVal");
        return {};
    }
    return m_doc.value(section, key).value_or(QString());
}

} // namespace kelbrin
