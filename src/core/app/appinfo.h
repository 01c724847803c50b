#pragma once
#include <QString>

namespace kelbrin {

inline constexpr const char* kProductName = "Kelbrin Pro";
inline constexpr const char* kProjectExtension = ".kbpj";
inline constexpr const char* kUntitledProject = "Untitled.kbpj";

// "Kelbrin Pro", or "Kelbrin Pro - name.kbpj" once the project has a file.
QString windowCaption(const QString& projectPath);

}  // namespace kelbrin
