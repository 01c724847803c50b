// Appliers that draw onto the photo: the date stamp, the watermark text and
// the watermark image, each at one of nine positions.
#include "core/filters/appliers.h"

#include "core/app/numbers.h"

#include <QFileInfo>

#include <algorithm>

namespace kelbrin {

namespace {

// Rounds to the nearest int with an exact half going to the even neighbour, so 34.5 gives 34 and
// 35.5 gives 36.
int nearest(double v)
{
    return roundedInt(v, Ties::ToEven);
}

enum class Axis { Start, Centre, End, None };

// Splits one of the nine words into its horizontal and vertical parts.
std::pair<Axis, Axis> parsePosition(const QString& word)
{
    static const struct {
        const char* word;
        Axis x;
        Axis y;
    } kWords[] = {
        { "LeftTop", Axis::Start, Axis::Start },
        { "LeftCenter", Axis::Start, Axis::Centre },
        { "LeftBottom", Axis::Start, Axis::End },
        { "CenterTop", Axis::Centre, Axis::Start },
        { "CenterCenter", Axis::Centre, Axis::Centre },
        { "CenterBottom", Axis::Centre, Axis::End },
        { "RightTop", Axis::End, Axis::Start },
        { "RightCenter", Axis::End, Axis::Centre },
        { "RightBottom", Axis::End, Axis::End },
    };
    for (const auto& w : kWords) {
        if (word == QLatin1String(w.word))
            return { w.x, w.y };
    }
    // An unknown or empty word gives None on both axes, and place() treats None like Start, so the
    // item goes to the top-left corner.
    return { Axis::None, Axis::None };
}

// The offset of an item `size` long on an axis `total` long. Centre on 100 with 31 gives
// nearest(50 - 15.5) = 34, and End on 1000 with 200 and a margin of 5 gives 795.
int place(Axis axis, int total, int size, int endMargin)
{
    switch (axis) {
    case Axis::Centre:
        return nearest(total / 2.0 - size / 2.0);
    case Axis::End:
        return total - size - endMargin;
    case Axis::Start:
    case Axis::None:
        break;
    }
    return 0;
}

// When the context has a clock hook it replaces the system clock, so every stamp of one call reads
// the same source.
QDateTime now(const FilterContext& context)
{
    return context.now ? context.now() : QDateTime::currentDateTime();
}

// When a hook is set it answers alone. Otherwise a path that is not a regular file gives nothing,
// and the date stamp's text then becomes empty.
std::optional<QDateTime> fileDate(const FilterContext& context)
{
    if (context.fileModified)
        return context.fileModified(context.sourcePath);
    const QFileInfo info(context.sourcePath);
    if (!info.isFile())
        return std::nullopt;
    return info.lastModified();
}

// The font size in points, held to what the editor offers at most.
int fontSize(const FilterValue& value, int field)
{
    return std::clamp(value.number(field), 1, 999);
}

// Measures at the final size, rounds the width and height, places the box by `position` and draws
// it fully opaque.
void drawPlacedText(ImagingTarget& target, const QString& text, const QString& font, int size,
    int style, const RgbComponents& colour, bool antiAlias, const QString& position)
{
    const int w = nearest(target.measureTextWidth(text, font, size, style));
    const int h = nearest(target.measureTextHeight(text, font, size, style));
    const QPoint at = placeText(position, target.imageWidth(), target.imageHeight(), w, h);
    target.drawText(text, at.x(), at.y(), size, style,
        ImagingTarget::makeARGB(255, colour.red, colour.green, colour.blue), font, antiAlias);
}

} // namespace

// Case-insensitive, giving bold 1, italic 2, both 3. Unless both texts read TRUE or FALSE, the
// style falls back to 0.
int fontStyle(const QString& bold, const QString& italic)
{
    const QString b = bold.toUpper();
    const QString i = italic.toUpper();
    const QLatin1String yes("TRUE"), no("FALSE");
    if (b == yes && i == yes)
        return 3;
    if (b == yes && i == no)
        return 1;
    if (b == no && i == yes)
        return 2;
    return 0;
}

QPoint placeText(const QString& position, int W, int H, int w, int h)
{
    const auto [ax, ay] = parsePosition(position);
    // Text keeps 5 pixels from the right edge when placed at the right. Images, and every vertical
    // placement, sit flush.
    return { place(ax, W, w, 5), place(ay, H, h, 0) };
}

QPoint placeImage(const QString& position, int W, int H, int w, int h)
{
    const auto [ax, ay] = parsePosition(position);
    return { place(ax, W, w, 0), place(ay, H, h, 0) };
}

QString buildDateText(int sourceIndex, int formatIndex, const FilterContext& context)
{
    static const char* const kPatterns[]
        = { "dd/MM/yyyy", "MM/dd/yyyy", "dd.MM.yyyy", "MM.dd.yyyy" };
    // A format outside 0..3 gives empty text instead of reading past the pattern table.
    if (formatIndex < 0 || formatIndex > 3)
        return {};
    const QString pattern = QLatin1String(kPatterns[formatIndex]);
    const QDateTime current = now(context);
    const QString time = current.time().toString(QStringLiteral("HH:mm:ss"));
    // Sources 0 and 1 take the file's date, and 2 and 3 take the current date. Sources 0 and 2 add
    // the HH:mm:ss time worked out above from now(context).
    switch (sourceIndex) {
    case 0:
    case 1: {
        const std::optional<QDateTime> modified = fileDate(context);
        if (!modified)
            return {};
        const QString date = modified->date().toString(pattern);
        return sourceIndex == 0 ? date + QLatin1Char(' ') + time : date;
    }
    case 2:
        return current.date().toString(pattern) + QLatin1Char(' ') + time;
    case 3:
        return current.date().toString(pattern);
    default:
        return {};
    }
}

void drawTextStamp(ImagingTarget& target, const FilterValue& value)
{
    const QString text = value.text(1);
    const QString font = value.text(2);
    const int style = fontStyle(value.text(4), value.text(5));
    int size = fontSize(value, 3);
    // A width share above 0 overrides the font size field. For example, text 400 px wide at 200 pt
    // on a photo 3000 px wide at 10% gives 200*3000*10/100/400 = 150 pt.
    if (const int percent = value.clamped(11); percent > 0 && !text.isEmpty()) {
        // the size at which the text is that share of the photo's width,
        // measured at a large size for a fine answer
        constexpr int kReference = 200;
        // Text that measures no width keeps the field's size and avoids a division by zero.
        const double wide = target.measureTextWidth(text, font, kReference, style);
        if (wide > 0)
            size = std::clamp(
                nearest(kReference * target.imageWidth() * percent / 100.0 / wide), 1, 999);
    }
    drawPlacedText(
        target, text, font, size, style, value.colour(6), value.number(7) == 1, value.text(8));
}

void drawDateStamp(ImagingTarget& target, const FilterValue& value, const FilterContext& context)
{
    const QString text = buildDateText(value.number(1), value.number(2), context);
    drawPlacedText(target, text, value.text(3), fontSize(value, 4),
        fontStyle(value.text(5), value.text(6)), value.colour(7), value.number(8) == 1,
        value.text(9));
}

void drawWatermarkImage(ImagingTarget& target, ImagingTarget& scratch, const FilterValue& value)
{
    const QString file = value.text(1);
    if (file.isEmpty())
        return;
    // If the load gives a zero handle or a non-zero status, the scratch target is closed and
    // nothing is drawn.
    const std::int32_t handle = scratch.loadImageFromFile(file);
    if (handle == 0 || scratch.imagingStatus() != 0) {
        scratch.closeImage();
        return;
    }
    int w = 0;
    int h = 0;
    // A share of the photo's width takes precedence. For example, 20% of 3000 gives 600 px, and a
    // 400x100 mark then gets 600*100/400 = 150 px of height.
    if (const int percent = value.clamped(4); percent > 0) {
        // that share of the photo's width, the mark's own proportions kept
        w = nearest(target.imageWidth() * percent / 100.0);
        h = scratch.imageWidth() > 0
            ? nearest(static_cast<double>(w) * scratch.imageHeight() / scratch.imageWidth())
            : 0;
    } else {
        // Otherwise the mark scales by its own percentage, so 50% of 400x100 gives 200x50.
        const int s = value.clamped(2);
        w = nearest(scratch.imageWidth() / 100.0 * s);
        h = nearest(scratch.imageHeight() / 100.0 * s);
    }
    // A size that rounds to zero skips the drawing, but the mark is still released below.
    if (w > 0 && h > 0) {
        const QPoint at
            = placeImage(value.text(3), target.imageWidth(), target.imageHeight(), w, h);
        target.drawImage(handle, at.x(), at.y(), w, h);
    }
    // On every path after a successful load, the handle is released before the scratch target is
    // closed.
    scratch.releaseImage(handle);
    scratch.closeImage();
}

} // namespace kelbrin
