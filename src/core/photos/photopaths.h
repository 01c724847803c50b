#pragma once
// Path helpers that take photo file names apart, the supported extensions and
// the file-dialog filter strings. Paths use "/" as the separator.
#include <QString>
#include <QStringList>

#include <optional>

namespace kelbrin {

enum class PathPart {
    Extension, // the text after the last "." of the path ("" when there is none)
    NameToFirstDot, // the file name (after the last "/") up to its first "."
    FileName,
    WithoutFileName, // the path with every occurrence of the file name removed
};
QString pathPart(const QString& fullPath, PathPart part);

// A photo's name as outputs are named after it: the file name up to its first
// dot ("party.2010.jpg" gives "party"), or up to its last dot with
// `toLastDot` ("IMG_0001.edit.jpg" gives "IMG_0001.edit"); a name without a
// dot whole.
QString originalName(const QString& path, bool toLastDot);

// The text after the last "/", or "" when there is none: the name of a photo
// or project in captions, prompts and labels.
QString fileNameOf(const QString& path);

// The part after the last ".", trimmed and upper-cased ("" without a ".").
QString getPhotoType(const QString& photoFile);

// True when the name ends, ignoring case, in one of the 106 photo extensions.
bool isSupportedPhoto(const QString& name);
// True when the name ends in one of the 105 extensions accepted for a
// watermark image (the photo extensions without ".pdf").
bool isWatermarkImageFile(const QString& name);

// The extensions with their dot, in their documented order.
const QStringList& supportedPhotoExtensions();
const QStringList& watermarkImageExtensions();

// A supported photo that is a regular file with a length above zero: what the
// three ways of adding photos accept.
bool isAddablePhotoFile(const QString& path);

// The path without its leading blanks, as a photo's Path cell is read. A
// trailing blank stays: it is part of a file name.
QString withoutLeadingBlanks(const QString& path);

// True when both paths name one existing file: the same file reached through
// "." or "..", a symbolic link or a hard link counts.
bool isSameFile(const QString& a, const QString& b);

// The photos of a folder as Add Folder takes them: its files with a photo
// extension, by name ignoring case; names starting with "." and special files
// left out. With `subfolders`, then those of each subfolder in turn (by name,
// hidden ones left out, each real folder once however links reach it).
// Nothing when the folder holds no file and no subfolder.
std::optional<QStringList> photosInFolder(const QString& folder, bool subfolders);

// The deepest folder holding every one of the files, ending in "/"; "" when
// they share none (an empty list, or relative paths without a common part).
QString commonFolderOf(const QStringList& files);

// The folder of `file` relative to `root` (a folder ending in "/"), ending in
// "/": "2023/Rome/" for root "/photos/" and "/photos/2023/Rome/a.jpg"; "" when
// the file is directly in it or not under it.
QString folderBelow(const QString& root, const QString& file);

// A regular file as it is now: its size and modification time; size -1 when
// the path names no regular file (or none at all).
struct FileStamp {
    QString path; // absolute
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool exists() const { return size >= 0; }
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp stampOf(const QString& path);

// The filter strings of the photo dialog (85 entries) and the watermark image
// dialog (84 entries) in their "label|patterns|label|patterns" form.
QString photoDialogFilter();
QString watermarkDialogFilter();

// Turns a "label|patterns|..." filter into the ";;"-separated form of Qt's file
// dialogs, keeping the labels and the order: "label (pattern pattern)".
QStringList toQtNameFilters(const QString& filter);

} // namespace kelbrin
