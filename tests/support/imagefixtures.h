#pragma once
// Fixture images made at test time, independent readers, image comparison.
#include "engine/image.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelbrin::test {

// A colourful test picture: horizontal red ramp, vertical green ramp, blue
// checks, optionally with an alpha ramp. Resolution 72 dpi.
engine::Image makePicture(int width, int height, bool alpha = false);

// Writes a picture with libvips, choosing the saver by the extension, with
// libvips options in `options` ("[Q=90]" style).
bool writeWithVips(const engine::Image& image, const QString& path, const QString& options = {});

// Runs a program and returns its standard output (and error, when
// `mergeErrors`); the exit code goes to *exitCode.
QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
    bool mergeErrors = false);

// Debian's ImageMagick 6 binaries, by full name (a plain "convert" on PATH
// may be something else).
QString imConvert();
QString imIdentify();

// `identify -format FORMAT path`, trimmed.
QString identify(const QString& path, const QString& format);
// One header field as vipsheader prints it.
QString vipsField(const QString& path, const QString& field);

// A minimal EMF: a red rectangle on white, w x h device units.
QByteArray makeEmf(int width, int height);
// A minimal placeable WMF: a blue rectangle.
QByteArray makeWmf(int width, int height);
// A DNG with a real 2x2 RGGB colour-filter pattern of w x h sensor pixels.
bool writeDng(const QString& path, int width, int height);

// Mean absolute difference of two images' pixels per sample (0..255); -1 when
// sizes or bands differ.
double meanDifference(const engine::Image& a, const engine::Image& b);

// The average colour of an image (per band).
QList<double> averageColour(const engine::Image& image);

// A HEIC of `picture` (its pixels as stored) whose display orientation is
// `orientation` (1..8, as EXIF counts), with a thumbnail of the same pixels
// whose longer side is `thumbnailSide` (none when 0), written with libheif.
bool writeHeicWithThumbnail(
    const QString& path, const engine::Image& picture, int orientation, int thumbnailSide);

// An ICC profile of the Adobe RGB (1998) space (its primaries, D65 white and
// gamma 563/256), made with the colour engine: its path in `folder`.
QString writeAdobeRgbProfile(const QString& folder);

} // namespace kelbrin::test
