#pragma once
// An imaging object over the engine: it holds one current image that the
// filter appliers change in place, and lends images it loads to other
// objects by handle (the watermark image of a chain).
//
// Threading: one object per thread; the handle table is shared and locked.
#include "core/filters/imagingtarget.h"
#include "engine/image.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace kelbrin {

class EngineTarget : public ImagingTarget {
public:
    EngineTarget() = default;
    explicit EngineTarget(engine::Image image)
        : m_image(std::move(image))
    {
    }
    ~EngineTarget() override;

    const engine::Image& image() const { return m_image; }
    // The message of the first operation that failed ("blur: <libvips'
    // reason>"), empty while none has. After a failure the image stays as it
    // was before that operation and the later operations do nothing.
    Outcome failure() const override { return m_failure; }

    // A preview whose request has been superseded stops early: once `stop`
    // answers true, the remaining effect passes leave the image as it is (the
    // caller drops that result anyway).
    void setStopCheck(std::function<bool()> stop) { m_stop = std::move(stop); }
    void setImage(engine::Image image) { m_image = std::move(image); }
    // The image is a copy of the photo made smaller by `scale` (the copy's
    // size over the photo's, each way; a preview's display-size copy). The
    // appliers then see the photo's own size and give positions, rectangles,
    // widths and text sizes in its pixels; they are drawn scaled to the copy.
    void setScale(double scaleX, double scaleY);

    int imageWidth() override { return unscaled(m_image.width(), m_scaleX); }
    int imageHeight() override { return unscaled(m_image.height(), m_scaleY); }
    void limitWorkingArea(int left, int top, int width, int height) override;
    void clearWorkingArea() override { m_area.reset(); }

    void applyBlur() override;
    void applyAqua() override;
    void applySharpen() override;
    void applySmooth() override;
    void applyNoise() override;
    void applyMirrorRounded() override;
    void applyDilate() override;
    void applyErode() override;
    void applyEmboss(std::int32_t colour) override;
    void applyEdgeEnhance() override;
    void applyFire() override;
    void applySepia() override;
    void applyRelief() override;
    void applyScanLine() override;
    void applyGrayscale() override;
    void applyNegative() override;
    void applyDiffuse() override;
    void applyPixelize() override;
    void applyRedEyeCorrection() override;
    void applyDespeckle() override;
    void applySoften(std::int32_t level) override;
    void applySwirl(float level) override;
    void applyTwirl(float level) override;
    void convertToBlackAndWhite(std::int16_t mode) override;
    void adjustBrightness(std::int32_t level) override;
    void adjustContrast(std::int32_t level) override;
    void adjustGamma(std::int32_t level) override;
    void adjustColorBalance(std::int32_t red, std::int32_t green, std::int32_t blue) override;
    void adjustHueSaturation(float hue, float saturation, float luminosity) override;
    void cropImage(int left, int top, int width, int height) override;
    void rotateByAngle(float degrees) override;
    void rotateFlip(std::int32_t code) override;
    void addBorder(std::int32_t width, std::uint32_t argb) override;
    void removeBorder() override;
    void applyHorizontalWave(std::int32_t width, std::int32_t height) override;
    void applyVerticalWave(std::int32_t width, std::int32_t height) override;
    float measureTextWidth(const QString& text, const QString& font, int size, int style) override;
    float measureTextHeight(const QString& text, const QString& font, int size, int style) override;
    void drawText(const QString& text, int x, int y, int size, int style, std::uint32_t argb,
        const QString& font, bool antiAlias) override;
    std::int32_t loadImageFromFile(const QString& path) override;
    int imagingStatus() override { return m_status; }
    void drawImage(std::int32_t handle, int x, int y, int width, int height) override;
    void releaseImage(std::int32_t handle) override;
    void closeImage() override;

private:
    template<class Op> void apply(Op op);
    void take(const engine::Result<engine::Image>& result);
    // An image to change, and no failure before.
    bool canChange() const { return !m_image.isNull() && m_failure; }
    // A length in the photo's pixels on the copy, and back.
    static int scaled(int length, double scale);
    static int placed(int position, double scale);
    static int unscaled(int length, double scale);

    engine::Image m_image;
    std::optional<QRect> m_area; // on the image, scaled
    double m_scaleX = 1;
    double m_scaleY = 1;
    std::function<bool()> m_stop;
    int m_status = 0;
    Outcome m_failure;
    QList<std::int32_t> m_handles; // handles this object loaded and still holds
};

} // namespace kelbrin
