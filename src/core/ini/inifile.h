#pragma once
// Loading and saving whole INI files.
#include "core/app/result.h"
#include "core/ini/inidocument.h"
#include "core/ini/mdini.h"

#include <QString>

namespace kelbrin {

// Reads the file (up to IniDocument::kMaxBytes); an unreadable file gives an
// empty document.
IniDocument loadIniFile(const QString& path);

// Writes the bytes to a temporary file in the folder of the path and renames it
// over the path when complete; the old file stays whole until then.
Outcome writeFileAtomically(const QString& path, const QByteArray& bytes);

// Writes the document to a temporary file in the same folder and renames it
// over the path, so that the old file stays whole until the new one is
// complete. Fails with the reason the file system gave.
Outcome saveIniFile(const QString& path, const IniDocument& doc);

// A read-only view of one INI file that answers like keyValue: the file is
// read once; when it is missing, every lookup reports the missing file (as
// keyValue would) and answers empty text.
class IniFileView {
public:
    // A missing file is reported to `missing` at each read.
    IniFileView(const QString& path, mdINI::MissingFileHandler missing);
    bool exists() const { return m_exists; }
    QString keyValue(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const { return m_doc.hasSection(section); }

private:
    QString m_path;
    mdINI::MissingFileHandler m_missing;
    bool m_exists = false;
    IniDocument m_doc;
};

} // namespace kelbrin
