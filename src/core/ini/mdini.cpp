/*
 * Checks that an INI file is a visible regular file, builds the missing-file message and delivers
 * it to the caller's handler or to the Qt warning log, and reads single keys. Each keyValue call
 * loads and parses the whole file anew.
 */
#include "core/ini/mdini.h"

#include "core/ini/inidocument.h"
#include "core/ini/inifile.h"

#include <QFileInfo>

namespace kelbrin::mdINI {

namespace {

// Loads the file for a procedure, or reports it missing.
std::optional<IniDocument> open(
    const QString& path, const char* procedure, const MissingFileHandler& missing)
{
    if (!iniFileExists(path)) {
        reportMissingFile(path, procedure, missing);
        return std::nullopt;
    }
    // The document is loaded for this call alone and dropped after it, so repeated reads of one
    // file pay the parse each time.
    return loadIniFile(path);
}

} // namespace

QString missingFileText(const QString& path, const char* procedure)
{
    return QStringLiteral("File not found: ") + path + QLatin1Char('\n')
        + QStringLiteral("Please refer to code in function '") + QLatin1String(procedure)
        + QLatin1Char('\'');
}

bool iniFileExists(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::isFile is also true for a link to a file; the dot test looks only at the file's
    // own name, so a visible file inside a hidden folder still counts.
    return !path.isEmpty() && info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

void reportMissingFile(
    const QString& path, const char* procedure, const MissingFileHandler& handler)
{
    const QString title = QString::fromLatin1(kMissingFileTitle);
    const QString text = missingFileText(path, procedure);
    // An empty handler sends the message to the Qt warning log instead.
    if (handler)
        handler(title, text);
    else
        qWarning("%s: %s", qPrintable(title), qPrintable(text));
}

QString keyValue(const QString& path, const QString& section, const QString& key,
    const MissingFileHandler& missing)
{
    const std::optional<IniDocument> doc = open(path, "GetKeyVal", missing);
    if (!doc)
        return {};
    return doc->value(section, key).value_or(QString());
}

} // namespace kelbrin::mdINI
