#pragma once
// mdINI: reading single keys of INI files by path.
//
// Every procedure first checks that the file exists as a visible regular file
// (a name starting with "." counts as hidden, hence as missing). When it does
// not, the caller's missing-file handler is called with the title "INI file
// not found" and a text naming the file and the procedure, and nothing is
// touched.
//
// Text is UTF-8. (Project files are written whole, by the project writer.)
#include <QString>

#include <functional>

namespace kelbrin::mdINI {

// Receives the title and text of a missing-file message. The application shows
// it in a message box, the command line prints it; without one the message
// goes to the Qt warning log.
using MissingFileHandler = std::function<void(const QString& title, const QString& text)>;

// The message text for a missing file, as given to the handler.
QString missingFileText(const QString& path, const char* procedure);
inline constexpr const char* kMissingFileTitle = "INI file not found";

// True when the path names a visible regular file.
bool iniFileExists(const QString& path);

// Reports a missing file for the named procedure through the handler.
void reportMissingFile(
    const QString& path, const char* procedure, const MissingFileHandler& handler);

// The key's value with blanks around it removed; empty text when the section
// or key is missing, the value is empty, or the file is missing.
QString keyValue(const QString& path, const QString& section, const QString& key,
    const MissingFileHandler& missing = {});

} // namespace kelbrin::mdINI
