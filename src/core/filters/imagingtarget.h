#pragma once
// The operations the filter appliers call on an imaging object: the image that
// is current in it is changed in place. The run, the chain preview and the
// editor each hand the appliers their own imaging object (through render.h);
// tests hand a recorder. The appliers do not examine results: an operation
// that fails leaves the image as it was, records why in failure(), and every
// later operation does nothing; the chain stops at that entry and fails the
// photo with the reason.
#include "core/app/result.h"

#include <QString>

#include <cstdint>

namespace kelbrin {

class ImagingTarget {
public:
    virtual ~ImagingTarget() = default;

    virtual int imageWidth() = 0;
    virtual int imageHeight() = 0;

    // The first operation's failure; success while every one has worked.
    virtual Outcome failure() const { return {}; }

    // Later operations act only inside the rectangle, until cleared.
    virtual void limitWorkingArea(int left, int top, int width, int height) = 0;
    virtual void clearWorkingArea() = 0;

    // Effects, one pass each.
    virtual void applyBlur() = 0;
    virtual void applyAqua() = 0;
    virtual void applySharpen() = 0;
    virtual void applySmooth() = 0;
    virtual void applyNoise() = 0;
    virtual void applyMirrorRounded() = 0;
    virtual void applyDilate() = 0;
    virtual void applyErode() = 0;
    virtual void applyEmboss(std::int32_t colour) = 0;
    virtual void applyEdgeEnhance() = 0;
    virtual void applyFire() = 0;
    virtual void applySepia() = 0;
    virtual void applyRelief() = 0;
    virtual void applyScanLine() = 0;
    virtual void applyGrayscale() = 0;
    virtual void applyNegative() = 0;
    virtual void applyDiffuse() = 0;
    virtual void applyPixelize() = 0;
    virtual void applyRedEyeCorrection() = 0;
    virtual void applyDespeckle() = 0;
    virtual void applySoften(std::int32_t level) = 0;
    virtual void applySwirl(float level) = 0;
    virtual void applyTwirl(float level) = 0;
    virtual void convertToBlackAndWhite(std::int16_t mode) = 0;

    // Colour adjustments.
    virtual void adjustBrightness(std::int32_t level) = 0;
    virtual void adjustContrast(std::int32_t level) = 0;
    virtual void adjustGamma(std::int32_t level) = 0;
    virtual void adjustColorBalance(std::int32_t red, std::int32_t green, std::int32_t blue) = 0;
    virtual void adjustHueSaturation(float hue, float saturation, float luminosity) = 0;

    // Geometry.
    virtual void cropImage(int left, int top, int width, int height) = 0;
    virtual void rotateByAngle(float degrees) = 0; // positive turns clockwise
    virtual void rotateFlip(std::int32_t code) = 0; // 6 upside down, 4 mirrored left to right
    virtual void addBorder(std::int32_t width, std::uint32_t argb) = 0;
    virtual void removeBorder() = 0;
    virtual void applyHorizontalWave(std::int32_t width, std::int32_t height) = 0;
    virtual void applyVerticalWave(std::int32_t width, std::int32_t height) = 0;

    // Text: style 0 regular, 1 bold, 2 italic, 3 both; size in points.
    virtual float measureTextWidth(const QString& text, const QString& font, int size, int style)
        = 0;
    virtual float measureTextHeight(const QString& text, const QString& font, int size, int style)
        = 0;
    virtual void drawText(const QString& text, int x, int y, int size, int style,
        std::uint32_t argb, const QString& font, bool antiAlias)
        = 0;

    // Images: a loaded image is named by a handle that every imaging object
    // understands; 0 when the load failed.
    virtual std::int32_t loadImageFromFile(const QString& path) = 0;
    virtual int imagingStatus() = 0;
    // Draws the image of the handle stretched to width x height at (x, y).
    virtual void drawImage(std::int32_t handle, int x, int y, int width, int height) = 0;
    virtual void releaseImage(std::int32_t handle) = 0;
    virtual void closeImage() = 0;

    static std::uint32_t makeARGB(int alpha, int red, int green, int blue)
    {
        return (std::uint32_t(alpha & 255) << 24) | (std::uint32_t(red & 255) << 16)
            | (std::uint32_t(green & 255) << 8) | std::uint32_t(blue & 255);
    }
};

} // namespace kelbrin
