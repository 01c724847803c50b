#pragma once
// mdINI: reading and writing single keys of INI files by path.
//
// Every procedure first checks that the file exists as a visible regular file
// (a name starting with "." counts as hidden, hence as missing). When it does
// not, the missing-file handler is called with the title "INI file not found"
// and a text naming the file and the procedure, and nothing is touched.
//
// Text is UTF-8. Writes go to a temporary file that replaces the original only
// when complete. A value that holds a line break is refused, so that a value can
// never add keys of its own.
#include <QString>

#include <functional>

namespace kelbrin::mdINI {

// Receives the title and text of a missing-file message. The application shows
// it in a message box, the command line prints it.
using MissingFileHandler = std::function<void(const QString& title, const QString& text)>;

// Installs the handler (set once at start-up); without one the message goes to
// the Qt warning log.
void setMissingFileHandler(MissingFileHandler handler);

// The message text for a missing file, as given to the handler.
QString missingFileText(const QString& path, const char* procedure);
inline constexpr const char* kMissingFileTitle = "INI file not found";

// True when the path names a visible regular file.
bool iniFileExists(const QString& path);

// Reports a missing file for the named procedure through the handler.
void reportMissingFile(const QString& path, const char* procedure);

// The key's value with blanks around it removed; empty text when the section
// or key is missing, the value is empty, or the file is missing.
QString GetKeyVal(const QString& path, const QString& section, const QString& key);

// Writes the value under the key, creating section and key as needed. Returns
// false when the file is missing, the value or names cannot be stored, or the
// file cannot be written.
bool AddToINI(
    const QString& path, const QString& section, const QString& key, const QString& value);

// Removes the whole section.
bool DeleteSection(const QString& path, const QString& section);
// Removes the key's line.
bool DeleteKey(const QString& path, const QString& section, const QString& key);
// Keeps the key but makes its value empty.
bool DeleteKeyValue(const QString& path, const QString& section, const QString& key);

} // namespace kelbrin::mdINI
