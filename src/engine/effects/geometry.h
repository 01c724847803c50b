#pragma once
// Geometry operations: crop, rotate, flip, borders and waves. They move pixels
// or change the image's size; all bands move together (alpha included). The
// rules of engine/image.h hold. Nothing throws: settings that ask for nothing
// (an unknown code, a border of 0, a wave of no height) return the input, and
// when libvips fails the result is a failure whose message names the operation
// and gives libvips' reason ("remove border: ...").
#include "engine/boundary.h"
#include "engine/image.h"

namespace kelbrin::engine {

// The part of the image inside the rectangle (left, top, width, height),
// clipped to the image. Fails, with a message, when nothing of the rectangle
// lies inside the image (a width or height of 0 or less, or a rectangle
// entirely outside).
Result<Image> cropImage(const Image& image, int left, int top, int width, int height);

// Turns the image by `degrees`, clockwise for positive angles. Multiples of 90
// degrees turn exactly, pixel for pixel. Other angles are resampled (bicubic)
// onto a canvas that grows to the turned image's bounding box; the corners it
// uncovers are filled with `fill` (white by default) on an image without
// alpha, and made transparent on an image with alpha. Angles are taken modulo
// 360; a non-finite angle leaves the image unchanged.
Result<Image> rotateByAngle(
    const Image& image, double degrees, Colour fill = { 255, 255, 255, 255 });

// Rotation and flip by the GDI+ RotateFlipType codes:
// 0 nothing, 1 turn 90 degrees clockwise, 2 turn 180, 3 turn 270,
// 4 mirror left-right (RotateNoneFlipX), 5 turn 90 then mirror left-right,
// 6 upside down (RotateNoneFlipY), 7 turn 270 then mirror left-right.
// Any other code leaves the image unchanged.
Result<Image> rotateFlip(const Image& image, int code);

// Adds a frame `width` pixels wide on all four sides, of the colour's red,
// green and blue; the frame is opaque on an image with alpha. A width of 0 or
// less adds nothing.
Result<Image> addBorder(const Image& image, int width, Colour colour);

// Removes a uniform frame: when the four corner pixels agree (within 24 per
// band), every outer row and column whose pixels match their mean colour
// (within 20 per band; one pixel in 200 may differ, for JPEG noise) is cut
// away, from each side independently. A photo without such a frame, or one
// that is all frame, comes back unchanged.
Result<Image> removeBorder(const Image& image);

// Sine waves, keeping the image's size; the edges that waves pull in are
// mirrored from inside the image.
// - Horizontal wave: a wave that runs along the width: column x moves down by
//   height x sin(2 pi x / wavelength), so horizontal lines become waves.
// - Vertical wave: a wave that runs down the image: row y moves right by
//   height x sin(2 pi y / wavelength), so vertical lines become waves.
// `width` is the wavelength in pixels (below 4 it counts as 4, the shortest
// wave a pixel grid can show) and `height` the amplitude in pixels; a height
// of 0 leaves the image unchanged.
Result<Image> applyHorizontalWave(const Image& image, int width, int height);
Result<Image> applyVerticalWave(const Image& image, int width, int height);

} // namespace kelbrin::engine
