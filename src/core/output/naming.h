#pragma once
// Output file naming: the folder, the name (original or custom with tokens),
// the page suffix and the extension of every file a run writes.
#include "core/output/outputformat.h"
#include "core/output/outputspec.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kelbrin {

// The text up to and including its last "/"; the whole text without one.
QString folderPartOf(const QString& sFile);

// The folder output goes to, ending in "/": the source's own folder, or the
// chosen output folder.
QString outputFolderFor(const OutputSpec& output, const QString& sourcePath);

// "(05)" for the fifth photo when the custom text holds neither
// "[OriginalName]" nor "[Counter]" (ignoring case); empty otherwise.
QString checkOriginalNameAndCounter(const QString& customText, int photoIndex);

// The counter value (start value + photos started - 1), zero-padded to the
// chosen width and never cut.
QString counterTokenText(const OutputSpec& output, int photoCounter);

// The source's own extension without its dot, as written; "" without a dot.
QString getCustomExtension(const QString& photoFile);

// What the photo itself tells for [TakenDate], [TakenTime], [Camera], [Width]
// and [Height], read from its header (no decoding).
struct PhotoDetails {
    std::optional<QDateTime> taken; // EXIF DateTimeOriginal, when valid
    QString camera; // EXIF model, as written
    int width = 0; // of its first page, upright; 0 when unknown
    int height = 0;
};
using PhotoDetailsReader = std::function<PhotoDetails(const QString& path)>;

// What a name is built from, besides the settings.
struct NamingInput {
    QString sourcePath;
    int page = 0; // 0 for a single-page photo, else 1..n
    // the photo's folder below the folder all photos of the list share
    // ("2023/Rome/"), used when the output keeps the folder structure
    QString subfolder;
    int photoIndex = 1; // 1-based position in the list
    int photoCounter = 1; // photos started in this run
    QDateTime now; // for the current date and time
    // The source file's last-modified time; nothing when it cannot be read.
    // Defaults to the file system's answer.
    std::function<std::optional<QDateTime>(const QString&)> modifiedTime;
    // Read only when a token needs it; without one the photo tells nothing
    // (its date is the file's, its camera and size are unknown).
    PhotoDetailsReader photoDetails;
};

// The [Date] and [Time] values; nothing when the photo's own date is asked
// for and the file cannot be read.
std::optional<QString> dateTokenText(const OutputSpec& output, const NamingInput& input);
std::optional<QString> timeTokenText(const OutputSpec& output, const NamingInput& input);

// A text from the photo (a camera model, a folder name) made fit for a file
// name: no separators or control characters, at most 64 characters.
QString fileNamePart(const QString& text);

// The file name with its extension in Custom Name mode; nothing when a token
// needs the date of a source file that has vanished. Path separators in the
// result are replaced by "_", so that the file always lands in its folder.
std::optional<QString> buildCustomName(const OutputSpec& output, const NamingInput& input);

// The full output path of a photo and page, before any case conversion. In
// single-document mode every page maps to page 0.
struct OutputPath {
    QString path; // empty on failure
    QString error; // why the name could not be built
    bool ok() const { return !path.isEmpty(); }
};
OutputPath outputPathFor(const OutputSpec& output, const NamingInput& input, bool singleDocument);

// The path with "_<number>" added to its file name, before the extension:
// "out/IMG_0001.jpg" and 2 give "out/IMG_0001_2.jpg".
QString numberedName(const QString& path, int number);

// The path with its file name (extension included) converted to lower or
// upper case when the case option is on; the folder is kept as it is.
QString applyCaseOption(const OutputSpec& output, const QString& path);

} // namespace kelbrin
