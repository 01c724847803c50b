#pragma once
#include <QString>

namespace kelbrin {

inline constexpr const char* kProductName = "Kelbrin Pro";
inline constexpr const char* kProjectExtension = ".kbpj";
inline constexpr const char* kUntitledProject = "Untitled.kbpj";

// The main window's title: "Kelbrin Pro", or "name.kbpj — Kelbrin Pro" once
// the project has a file; "[*]" marks where unsaved changes show (Qt's
// window-modified mark).
QString windowCaption(const QString& projectPath);

}  // namespace kelbrin
