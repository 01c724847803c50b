/*
 * Implements ImagingTarget as a recorder for applier tests. Every call appends an entry to calls,
 * either as a bare name or as "name(arg,...)". Geometry calls update width and height, so later
 * imageWidth and imageHeight queries see their effect. Text measurement always returns textSize,
 * and loading adopts loadedSize and returns nextHandle, or fails when loadedSize is empty. Tests
 * set the public fields first and compare calls afterwards.
 */
#pragma once
// An imaging object that records the calls made on it, for tests of the
// appliers: its size follows crops, turns and borders; text measures and
// loaded images have sizes the test chooses.
#include "core/filters/imagingtarget.h"

#include <QSize>
#include <QStringList>

namespace kelbrin::test {

class RecordingTarget : public ImagingTarget {
public:
    // Calls without arguments log the bare name, such as "applyBlur"; the others go through
    // record, such as "cropImage(10,20,30,40)".
    QStringList calls;
    // The starting size is 200x100; cropImage, rotateByAngle, addBorder and a successful
    // loadImageFromFile change it.
    int width = 200;
    int height = 100;
    QSizeF textSize { 50, 20 };
    QSize loadedSize { 400, 300 }; // the size of every image "loaded"; empty = loading fails
    // Returned by each successful load, so tests can match it against the handle in drawImage and
    // releaseImage entries.
    std::int32_t nextHandle = 7;

    int imageWidth() override { return width; }
    int imageHeight() override { return height; }
    void limitWorkingArea(int l, int t, int w, int h) override
    {
        record("limitWorkingArea", { l, t, w, h });
    }
    void clearWorkingArea() override { calls << QStringLiteral("clearWorkingArea"); }
    void applyBlur() override { calls << QStringLiteral("applyBlur"); }
    void applyAqua() override { calls << QStringLiteral("applyAqua"); }
    void applySharpen() override { calls << QStringLiteral("applySharpen"); }
    void applySmooth() override { calls << QStringLiteral("applySmooth"); }
    void applyNoise() override { calls << QStringLiteral("applyNoise"); }
    void applyMirrorRounded() override { calls << QStringLiteral("applyMirrorRounded"); }
    void applyDilate() override { calls << QStringLiteral("applyDilate"); }
    void applyErode() override { calls << QStringLiteral("applyErode"); }
    void applyEmboss(std::int32_t c) override { record("applyEmboss", { c }); }
    void applyEdgeEnhance() override { calls << QStringLiteral("applyEdgeEnhance"); }
    void applyFire() override { calls << QStringLiteral("applyFire"); }
    void applySepia() override { calls << QStringLiteral("applySepia"); }
    void applyRelief() override { calls << QStringLiteral("applyRelief"); }
    void applyScanLine() override { calls << QStringLiteral("applyScanLine"); }
    void applyGrayscale() override { calls << QStringLiteral("applyGrayscale"); }
    void applyNegative() override { calls << QStringLiteral("applyNegative"); }
    void applyDiffuse() override { calls << QStringLiteral("applyDiffuse"); }
    void applyPixelize() override { calls << QStringLiteral("applyPixelize"); }
    void applyRedEyeCorrection() override { calls << QStringLiteral("applyRedEyeCorrection"); }
    void applyDespeckle() override { calls << QStringLiteral("applyDespeckle"); }
    void applySoften(std::int32_t l) override { record("applySoften", { l }); }
    // Float arguments are truncated to int in the log, so a swirl of 12.7 records as
    // applySwirl(12).
    void applySwirl(float l) override { record("applySwirl", { int(l) }); }
    void applyTwirl(float l) override { record("applyTwirl", { int(l) }); }
    void convertToBlackAndWhite(std::int16_t m) override
    {
        record("convertToBlackAndWhite", { m });
    }
    void adjustBrightness(std::int32_t l) override { record("adjustBrightness", { l }); }
    void adjustContrast(std::int32_t l) override { record("adjustContrast", { l }); }
    void adjustGamma(std::int32_t l) override { record("adjustGamma", { l }); }
    void adjustColorBalance(std::int32_t r, std::int32_t g, std::int32_t b) override
    {
        record("adjustColorBalance", { r, g, b });
    }
    void adjustHueSaturation(float h, float s, float l) override
    {
        record("adjustHueSaturation", { int(h), int(s), int(l) });
    }
    void cropImage(int l, int t, int w, int h) override
    {
        record("cropImage", { l, t, w, h });
        width = w;
        height = h;
    }
    void rotateByAngle(float d) override
    {
        record("rotateByAngle", { int(d) });
        // Only the truncated angle counts: 90, -90 or 45 swap 200x100 to 100x200, while 180 or 0
        // leave it unchanged.
        if (int(d) % 180 != 0)
            std::swap(width, height);
    }
    void rotateFlip(std::int32_t code) override { record("rotateFlip", { code }); }
    void addBorder(std::int32_t w, std::uint32_t argb) override
    {
        // The colour is logged as eight zero-padded lowercase hex digits; a border adds w on every
        // side, so 5 turns 200x100 into 210x110.
        calls << QStringLiteral("addBorder(%1,%2)").arg(w).arg(argb, 8, 16, QLatin1Char('0'));
        width += 2 * w;
        height += 2 * w;
    }
    void removeBorder() override { calls << QStringLiteral("removeBorder"); }
    void applyHorizontalWave(std::int32_t w, std::int32_t h) override
    {
        record("applyHorizontalWave", { w, h });
    }
    void applyVerticalWave(std::int32_t w, std::int32_t h) override
    {
        record("applyVerticalWave", { w, h });
    }
    // The text and font are ignored, so every string measures exactly textSize.
    float measureTextWidth(const QString&, const QString&, int, int) override
    {
        return float(textSize.width());
    }
    float measureTextHeight(const QString&, const QString&, int, int) override
    {
        return float(textSize.height());
    }
    void drawText(const QString& text, int x, int y, int size, int style, std::uint32_t argb,
        const QString& font, bool aa) override
    {
        // The colour is formatted as in addBorder, and antialiasing is logged as 1 or 0.
        calls << QStringLiteral("drawText(%1,%2,%3,%4,%5,%6,%7,%8)")
                     .arg(text)
                     .arg(x)
                     .arg(y)
                     .arg(size)
                     .arg(style)
                     .arg(argb, 8, 16, QLatin1Char('0'))
                     .arg(font)
                     .arg(aa ? 1 : 0);
    }
    std::int32_t loadImageFromFile(const QString& path) override
    {
        calls << QStringLiteral("loadImageFromFile(%1)").arg(path);
        // An empty loadedSize sets status 1 and returns handle 0 without changing the size; a
        // success resets the status to 0, so the status reflects only the latest load.
        if (loadedSize.isEmpty()) {
            m_status = 1;
            return 0;
        }
        m_status = 0;
        width = loadedSize.width();
        height = loadedSize.height();
        return nextHandle;
    }
    int imagingStatus() override { return m_status; }
    void drawImage(std::int32_t handle, int x, int y, int w, int h) override
    {
        record("drawImage", { handle, x, y, w, h });
    }
    void releaseImage(std::int32_t handle) override { record("releaseImage", { handle }); }
    void closeImage() override { calls << QStringLiteral("closeImage"); }

private:
    // Every argument is written in decimal and joined with commas and no spaces.
    void record(const char* name, std::initializer_list<int> args)
    {
        QStringList parts;
        for (int a : args)
            parts << QString::number(a);
        calls << QLatin1String(name) + QLatin1Char('(') + parts.join(QLatin1Char(','))
                + QLatin1Char(')');
    }
    int m_status = 0;
};

} // namespace kelbrin::test
