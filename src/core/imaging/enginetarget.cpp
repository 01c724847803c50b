/*
 * Runs the filter chain's image operations on one current engine image: the appliers and the text
 * and overlay calls go through apply or take, which stop after the first failure and refuse
 * results over the engine's pixel limit. With setScale set, the image is a smaller copy, so
 * callers work in the photo's pixels; scaled, placed and unscaled convert lengths and positions
 * between the two. Images loaded from files are also stored in one process-wide table under an
 * integer handle, so another object can draw them. Each object removes its own handles when it is
 * destroyed.
 */
#include "core/imaging/enginetarget.h"

#include "core/app/numbers.h"
#include "engine/engine.h"

#include "engine/effects/annotate.h"
#include "engine/effects/effects.h"
#include "engine/effects/geometry.h"
#include "engine/load.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace kelbrin {

namespace {

// Images lent out by handle, shared by every imaging object of the process.
class HandleTable {
public:
    // Keeps handles positive, so 0 can mean failure in loadImageFromFile.
    std::int32_t add(engine::Image image)
    {
        QMutexLocker lock(&m_mutex);
        const std::int32_t handle = m_next++;
        if (m_next <= 0)
            m_next = 1;
        m_images.insert(handle, std::move(image));
        return handle;
    }
    // Returns the image by value while the lock is held; an empty optional means the handle is
    // unknown or already removed.
    std::optional<engine::Image> find(std::int32_t handle)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_images.constFind(handle);
        if (it == m_images.constEnd())
            return std::nullopt;
        return *it;
    }
    void remove(std::int32_t handle)
    {
        QMutexLocker lock(&m_mutex);
        m_images.remove(handle);
    }

private:
    QMutex m_mutex;
    QHash<std::int32_t, engine::Image> m_images;
    std::int32_t m_next = 1;
};

// A function-local static is built once, even when several threads call this, and is shared by
// every EngineTarget.
HandleTable& handles()
{
    static HandleTable table;
    return table;
}

// Takes bits 16–23, 8–15, 0–7, then 24–31: 0x80FF0000 gives {255, 0, 0, 128}.
engine::Colour fromArgb(std::uint32_t argb)
{
    return { std::uint8_t((argb >> 16) & 255), std::uint8_t((argb >> 8) & 255),
        std::uint8_t(argb & 255), std::uint8_t((argb >> 24) & 255) };
}

// Turns points into pixels at 96 per inch (12 points gives 16 pixels); style 1 is bold, 2 italic,
// 3 both, and any other value neither.
engine::Font font(const QString& family, int points, int style)
{
    engine::Font f;
    f.family = family.toStdString();
    f.sizePixels = points * 96.0 / 72.0;
    f.bold = style == 1 || style == 3;
    f.italic = style == 2 || style == 3;
    return f;
}

} // namespace

// Removes only the handles this object loaded and has not released yet.
EngineTarget::~EngineTarget()
{
    for (std::int32_t h : std::as_const(m_handles))
        handles().remove(h);
}

template<class Op> void EngineTarget::apply(Op op)
{
    // A stop check that answers true leaves the image as it is without recording a failure.
    if (!canChange() || (m_stop && m_stop()))
        return;
    std::optional<engine::Area> area;
    if (m_area)
        area = engine::Area { m_area->left(), m_area->top(), m_area->width(), m_area->height() };
    // on a reduced copy, effects reach as far in proportion as on the photo
    const engine::ReducedCopy reduced(std::min(m_scaleX, m_scaleY));
    // When no working area is set, the area passes as nullopt. The reduced-copy object lives until
    // the function returns, so it spans the effect call.
    take(engine::withinArea(m_image, area, op));
}

void EngineTarget::take(const engine::Result<engine::Image>& result)
{
    // The image keeps its state from before the failed operation, and canChange then blocks every
    // later operation.
    if (!result) {
        m_failure = Outcome::failure(QString::fromStdString(result.reason()), result.kind());
        return;
    }
    // An entry may make the image larger (a turn, a border): never beyond the
    // size a photo may have, which nothing after it could compute in time.
    const std::uint64_t limit = engine::pixelLimit();
    const std::uint64_t pixels = static_cast<std::uint64_t>(result->width())
        * static_cast<std::uint64_t>(result->height());
    // A limit of 0 means no limit. With a limit of 50,000,000, a 10000 x 8000 result (80,000,000
    // pixels) fails, and the message says 50 million.
    if (limit > 0 && pixels > limit) {
        m_failure = Outcome::failure(
            QStringLiteral(
                "the result would be %1 x %2 pixels, more than the %3 million a photo may have")
                .arg(result->width())
                .arg(result->height())
                .arg(limit / 1'000'000),
            FailureKind::Limit);
        return;
    }
    m_image = *result;
}

void EngineTarget::setScale(double scaleX, double scaleY)
{
    // A zero, negative or NaN scale counts as 1, which means no scaling.
    m_scaleX = scaleX > 0 ? scaleX : 1;
    m_scaleY = scaleY > 0 ? scaleY : 1;
}

int EngineTarget::scaled(int length, double scale)
{
    if (scale == 1 || length == 0)
        return length;
    // a length that was there stays at least one pixel
    const int s = roundedInt(length * scale);
    // At scale 0.25, a length of 1 gives 0.25, which rounds to 0 and is raised to 1; a length of
    // -1 stays -1; a length of 400 gives 100.
    return length > 0 ? std::max(1, s) : std::min(-1, s);
}

int EngineTarget::placed(int position, double scale)
{
    // Positions have no minimum, so a small offset may become 0 on the copy.
    return scale == 1 ? position : roundedInt(position * scale);
}

int EngineTarget::unscaled(int length, double scale)
{
    // imageWidth and imageHeight report the photo's size this way: a copy 500 wide at scale 0.25
    // reports 2000.
    return scale == 1 ? length : roundedInt(length / scale);
}

void EngineTarget::limitWorkingArea(int left, int top, int width, int height)
{
    // The area is stored in the copy's pixels, ready for apply to pass to the engine.
    m_area = QRect(placed(left, m_scaleX), placed(top, m_scaleY), scaled(width, m_scaleX),
        scaled(height, m_scaleY));
}

void EngineTarget::applyBlur()
{
    apply(engine::applyBlur);
}
void EngineTarget::applyAqua()
{
    apply(engine::applyAqua);
}
void EngineTarget::applySharpen()
{
    apply(engine::applySharpen);
}
void EngineTarget::applySmooth()
{
    apply(engine::applySmooth);
}
void EngineTarget::applyNoise()
{
    apply(engine::applyNoise);
}
void EngineTarget::applyMirrorRounded()
{
    apply(engine::applyMirrorRounded);
}
void EngineTarget::applyDilate()
{
    apply(engine::applyDilate);
}
void EngineTarget::applyErode()
{
    apply(engine::applyErode);
}
void EngineTarget::applyEmboss(std::int32_t colour)
{
    // Reads the lowest byte first, the reverse of fromArgb, and always uses full alpha: 0x0000FF
    // gives {255, 0, 0, 255}.
    const engine::Colour base { std::uint8_t(colour & 255), std::uint8_t((colour >> 8) & 255),
        std::uint8_t((colour >> 16) & 255), 255 };
    apply([&](const engine::Image& i) { return engine::applyEmboss(i, base); });
}
void EngineTarget::applyEdgeEnhance()
{
    apply(engine::applyEdgeEnhance);
}
void EngineTarget::applyFire()
{
    apply(engine::applyFire);
}
void EngineTarget::applySepia()
{
    apply(engine::applySepia);
}
void EngineTarget::applyRelief()
{
    apply(engine::applyRelief);
}
void EngineTarget::applyScanLine()
{
    apply(engine::applyScanLine);
}
void EngineTarget::applyGrayscale()
{
    apply(engine::applyGrayscale);
}
void EngineTarget::applyNegative()
{
    apply(engine::applyNegative);
}
void EngineTarget::applyDiffuse()
{
    apply(engine::applyDiffuse);
}
void EngineTarget::applyPixelize()
{
    apply(engine::applyPixelize);
}
void EngineTarget::applyRedEyeCorrection()
{
    apply(engine::applyRedEyeCorrection);
}
void EngineTarget::applyDespeckle()
{
    apply(engine::applyDespeckle);
}
void EngineTarget::applySoften(std::int32_t level)
{
    apply([&](const engine::Image& i) { return engine::applySoften(i, level); });
}
void EngineTarget::applySwirl(float level)
{
    apply([&](const engine::Image& i) { return engine::applySwirl(i, level); });
}
void EngineTarget::applyTwirl(float level)
{
    apply([&](const engine::Image& i) { return engine::applyTwirl(i, level); });
}
void EngineTarget::convertToBlackAndWhite(std::int16_t mode)
{
    apply([&](const engine::Image& i) { return engine::convertToBlackAndWhite(i, mode); });
}
void EngineTarget::adjustBrightness(std::int32_t level)
{
    apply([&](const engine::Image& i) { return engine::adjustBrightness(i, level); });
}
void EngineTarget::adjustContrast(std::int32_t level)
{
    apply([&](const engine::Image& i) { return engine::adjustContrast(i, level); });
}
void EngineTarget::adjustGamma(std::int32_t level)
{
    apply([&](const engine::Image& i) { return engine::adjustGamma(i, level); });
}
void EngineTarget::adjustColorBalance(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    apply([&](const engine::Image& i) { return engine::adjustColorBalance(i, red, green, blue); });
}
void EngineTarget::adjustHueSaturation(float hue, float saturation, float luminosity)
{
    apply([&](const engine::Image& i) {
        return engine::adjustHueSaturation(i, hue, saturation, luminosity);
    });
}

void EngineTarget::cropImage(int left, int top, int width, int height)
{
    // A failed crop only sets imagingStatus to 1; it records no failure, so later operations still
    // run.
    if (!canChange())
        return;
    // Clamping happens only on a scaled copy. Copy 500 x 400 at scale 0.25: left 1980 becomes 495,
    // and width 100 becomes 25, cut down to 500 - 495 = 5.
    if (m_scaleX != 1 || m_scaleY != 1) {
        // the photo's rectangle on the copy, held inside it
        const int w = m_image.width();
        const int h = m_image.height();
        left = std::clamp(placed(left, m_scaleX), 0, std::max(0, w - 1));
        top = std::clamp(placed(top, m_scaleY), 0, std::max(0, h - 1));
        width = std::clamp(scaled(width, m_scaleX), 1, w - left);
        height = std::clamp(scaled(height, m_scaleY), 1, h - top);
    }
    const engine::Result<engine::Image> cropped
        = engine::cropImage(m_image, left, top, width, height);
    m_status = cropped ? 0 : 1;
    if (cropped)
        m_image = *cropped;
}

void EngineTarget::rotateByAngle(float degrees)
{
    if (canChange())
        take(engine::rotateByAngle(m_image, degrees));
}

void EngineTarget::rotateFlip(std::int32_t code)
{
    if (canChange())
        take(engine::rotateFlip(m_image, code));
}

void EngineTarget::addBorder(std::int32_t width, std::uint32_t argb)
{
    // The border width uses the smaller scale, so a square border stays square on a copy whose two
    // scales differ.
    if (canChange())
        take(engine::addBorder(
            m_image, scaled(width, std::min(m_scaleX, m_scaleY)), fromArgb(argb)));
}

void EngineTarget::removeBorder()
{
    if (canChange())
        take(engine::removeBorder(m_image));
}

void EngineTarget::applyHorizontalWave(std::int32_t width, std::int32_t height)
{
    // The wave lengths are scaled before apply, one scale for each axis, so the lambda sees
    // lengths on the copy.
    width = scaled(width, m_scaleX);
    height = scaled(height, m_scaleY);
    apply([&](const engine::Image& i) { return engine::applyHorizontalWave(i, width, height); });
}

void EngineTarget::applyVerticalWave(std::int32_t width, std::int32_t height)
{
    width = scaled(width, m_scaleX);
    height = scaled(height, m_scaleY);
    apply([&](const engine::Image& i) { return engine::applyVerticalWave(i, width, height); });
}

float EngineTarget::measureTextWidth(
    const QString& text, const QString& family, int size, int style)
{
    return static_cast<float>(
        engine::measureTextWidth(text.toStdString(), font(family, size, style)));
}

float EngineTarget::measureTextHeight(
    const QString& text, const QString& family, int size, int style)
{
    return static_cast<float>(
        engine::measureTextHeight(text.toStdString(), font(family, size, style)));
}

void EngineTarget::drawText(const QString& text, int x, int y, int size, int style,
    std::uint32_t argb, const QString& family, bool antiAlias)
{
    // Empty text returns before any drawing and records no failure.
    if (!canChange() || text.isEmpty())
        return;
    // measured in the photo's pixels (measureText*), drawn on the copy
    engine::Font f = font(family, size, style);
    // 12 points is 16 pixels on the photo, so 8 pixels on a copy at scale 0.5.
    f.sizePixels *= std::min(m_scaleX, m_scaleY);
    take(engine::drawText(m_image, text.toStdString(), placed(x, m_scaleX), placed(y, m_scaleY), f,
        fromArgb(argb), antiAlias));
}

std::int32_t EngineTarget::loadImageFromFile(const QString& path)
{
    // Loading does not check canChange: it runs even after a failure, and on success it also
    // replaces the current image.
    const engine::Result<engine::Image> loaded = engine::load(path.toStdString());
    if (!loaded) {
        m_status = 1;
        return 0;
    }
    m_status = 0;
    m_image = *loaded;
    // The handle is stored in this object's list, so the destructor can remove it if the caller
    // never releases it.
    const std::int32_t handle = handles().add(*loaded);
    m_handles << handle;
    return handle;
}

void EngineTarget::drawImage(std::int32_t handle, int x, int y, int width, int height)
{
    const std::optional<engine::Image> overlay = handles().find(handle);
    // An unknown handle is ignored without a failure and without changing imagingStatus.
    if (!overlay || !canChange())
        return;
    take(engine::drawImage(m_image, *overlay, placed(x, m_scaleX), placed(y, m_scaleY),
        scaled(width, m_scaleX), scaled(height, m_scaleY)));
}

void EngineTarget::releaseImage(std::int32_t handle)
{
    // The handle leaves the shared table even when another object loaded it; a handle that is not
    // there is ignored.
    m_handles.removeAll(handle);
    handles().remove(handle);
}

void EngineTarget::closeImage()
{
    // A null image makes canChange false, so later operations do nothing; the recorded failure
    // stays.
    m_image = engine::Image();
}

} // namespace kelbrin
