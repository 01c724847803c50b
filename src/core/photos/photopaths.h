#pragma once
// Path helpers that take photo file names apart, the supported extensions and
// the file-dialog filter strings. Paths use "/" as the separator.
#include <QString>
#include <QStringList>

namespace kelbrin {

// Part 0: the text after the last "." of the path ("" when there is none).
// Part 1: the file name (after the last "/") up to its first ".".
// Part 2: the file name.
// Part 3: the path with every occurrence of the file name removed.
QString FilePart(const QString& fullPath, int whichPart);

// A photo's name as outputs are named after it: the file name up to its first
// dot ("party.2010.jpg" gives "party"), or up to its last dot with
// `toLastDot` ("IMG_0001.edit.jpg" gives "IMG_0001.edit"); a name without a
// dot whole.
QString originalName(const QString& path, bool toLastDot);

// The text after the last "/", or "" when there is none.
QString trackname(const QString& path);
// Same as trackname; used for captions, prompts and labels.
QString GetFileName(const QString& path);

// The part after the last ".", trimmed and upper-cased ("" without a ".").
QString getPhotoType(const QString& photoFile);

// True when the name ends, ignoring case, in one of the 101 photo extensions.
bool IsSupportedPhoto(const QString& name);
// True when the name ends in one of the 100 extensions accepted for a
// watermark image (the photo extensions without ".pdf").
bool IsWatermarkImageFile(const QString& name);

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

// The filter strings of the photo dialog (85 entries) and the watermark image
// dialog (84 entries) in their "label|patterns|label|patterns" form.
QString photoDialogFilter();
QString watermarkDialogFilter();

// Turns a "label|patterns|..." filter into the ";;"-separated form of Qt's file
// dialogs, keeping the labels and the order: "label (pattern pattern)".
QStringList toQtNameFilters(const QString& filter);

} // namespace kelbrin
