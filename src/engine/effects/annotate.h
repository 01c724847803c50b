#pragma once
// Drawing onto photos: text in a font, and a second image stretched onto the
// photo. Text is laid out with pango on fontconfig's fonts, so the families
// listed by fontFamilies() are exactly those drawText can use.
//
// Text box. A text is measured and drawn as the box of its layout: width =
// the advance width of the whole text, height = the font's line height
// (ascent + descent), the same for any text in the same font. drawText puts
// that box's top-left corner at (x, y), so the text occupies exactly
// [x, x + measureTextWidth) x [y, y + measureTextHeight), give or take the
// overhang of a slanted or swashed glyph. Measuring and drawing use the same
// layout settings (no hinting of metrics), so the two always agree, with or
// without anti-aliasing.
//
// Text is plain text (no markup); a font family that is not installed falls
// back to fontconfig's substitute, never to a failure. Only the part of the
// text that lands on the image is rasterised, so even a text of many
// thousands of characters costs no more than the image it is drawn on.
//
// Drawing returns the drawn image or a failure whose message names the
// operation and gives the reason ("draw text: ..."), when libvips or cairo
// cannot do it; nothing throws.
#include "engine/boundary.h"
#include "engine/image.h"

#include <string>
#include <vector>

namespace kelbrin::engine {

struct Font {
    std::string family; // e.g. "Liberation Sans"; empty means the default sans
    double sizePixels = 13.0; // the em size in pixels (points x 96 / 72)
    bool bold = false;
    bool italic = false;
};

// The width and height of the text box in whole pixels (see above).
double measureTextWidth(const std::string& utf8Text, const Font& font);
double measureTextHeight(const std::string& utf8Text, const Font& font);

// Draws the text with its box's top-left corner at (x, y); coordinates may be
// negative or beyond the image, and what falls outside is clipped. The colour's
// alpha is the text's opacity; anti-aliasing off gives hard-edged glyphs of
// the pure colour. On an image with alpha the text is composited over it.
Result<Image> drawText(const Image& image, const std::string& utf8Text, int x, int y,
    const Font& font, Colour colour, bool antiAlias);

// Draws `overlay` stretched to width x height with its top-left corner at
// (x, y), over the image (the overlay's own alpha, if any, is respected);
// negative or far coordinates are clipped. A width or height of 0 or less
// draws nothing.
Result<Image> drawImage(
    const Image& image, const Image& overlay, int x, int y, int width, int height);

// The installed font families, sorted by name (case-insensitively), each once.
std::vector<std::string> fontFamilies();

} // namespace kelbrin::engine
