/*
 * Draws the program's icons and pictures with QPainter from simple shapes rather than image files.
 * Each small helper fills a rectangle it is given, scaling its lengths from that rectangle's size,
 * and drawArt combines them for each Art value. drawPixmap renders one Art into a transparent
 * square pixmap. bundledIcon collects those at several sizes and two pixel ratios into a cached
 * icon, and artIcon uses a working theme icon before falling back to it. The larger pictures paint
 * over a pixmap from canvas, which matches the screen's pixel ratio.
 */
#include "gui/app/artwork.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace kelbrin::gui {

namespace {

// Palette shared by the helpers and pictures below.
const QColor kBlue(0x2f, 0x6f, 0xc0);
const QColor kDarkBlue(0x1d, 0x4a, 0x85);
const QColor kGreen(0x3c, 0x9a, 0x4a);
const QColor kOrange(0xe8, 0x8a, 0x1a);
const QColor kRed(0xc8, 0x3a, 0x32);
const QColor kGrey(0x5a, 0x60, 0x68);

// A framed landscape: the picture of "a photo" used by several icons.
void drawPhoto(QPainter& p, const QRectF& r, const QColor& frame)
{
    // Frame pen and corner radius follow the width, so the frame keeps its look at every size: a
    // 70-wide photo gets a 5-pixel pen and corners of about 5.8.
    p.setPen(QPen(frame, r.width() / 14.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, r.width() / 12.0, r.width() / 12.0);
    // The scene sits inset 12% of the width on each side and 14% of the height top and bottom,
    // inside the frame's pen.
    const QRectF inner
        = r.adjusted(r.width() * 0.12, r.height() * 0.14, -r.width() * 0.12, -r.height() * 0.14);
    QLinearGradient sky(inner.topLeft(), inner.bottomLeft());
    sky.setColorAt(0, QColor(0x9c, 0xd2, 0xf5));
    sky.setColorAt(1, QColor(0xe4, 0xf4, 0xff));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(inner);
    p.setBrush(QColor(0xf6, 0xc3, 0x3b));
    // Sun radius is 0.8 × 22% of the scene height, placed 1.4 radii-units in from the right and
    // 1.3 down from the top.
    const double sun = inner.height() * 0.22;
    p.drawEllipse(
        QPointF(inner.right() - sun * 1.4, inner.top() + sun * 1.3), sun * 0.8, sun * 0.8);
    // A closed polygon from the bottom-left corner, over two peaks, down to the bottom-right,
    // filled green over the sky.
    QPainterPath hills;
    hills.moveTo(inner.bottomLeft());
    hills.lineTo(inner.left(), inner.bottom() - inner.height() * 0.35);
    hills.lineTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.35);
    hills.lineTo(inner.left() + inner.width() * 0.6, inner.bottom() - inner.height() * 0.3);
    hills.lineTo(inner.left() + inner.width() * 0.75, inner.bottom() - inner.height() * 0.45);
    hills.lineTo(inner.right(), inner.bottom() - inner.height() * 0.2);
    hills.lineTo(inner.bottomRight());
    hills.closeSubpath();
    p.setBrush(kGreen);
    p.drawPath(hills);
}

// A filled disc with a white bar 60% of the width long and 16% thick; `plus` adds the vertical
// bar. Only the width is used, so `r` should be square: at 32 the bar is 19.2 long and 5.12 thick.
void drawPlusMinus(QPainter& p, const QRectF& r, bool plus, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(r);
    const double t = r.width() * 0.16;
    const QPointF c = r.center();
    const double arm = r.width() * 0.3;
    p.setBrush(Qt::white);
    p.drawRect(QRectF(c.x() - arm, c.y() - t / 2, 2 * arm, t));
    if (plus)
        p.drawRect(QRectF(c.x() - t / 2, c.y() - arm, t, 2 * arm));
}

// An open chevron stroked with round caps. Its tip lies 75% across from the left for `right`, or
// 25% across for left, and it spans 70% of the height.
void drawArrow(QPainter& p, const QRectF& r, bool right, const QColor& colour)
{
    QPainterPath path;
    const double w = r.width();
    const double h = r.height();
    if (right) {
        path.moveTo(r.left() + w * 0.3, r.top() + h * 0.15);
        path.lineTo(r.left() + w * 0.75, r.center().y());
        path.lineTo(r.left() + w * 0.3, r.bottom() - h * 0.15);
    } else {
        path.moveTo(r.right() - w * 0.3, r.top() + h * 0.15);
        path.lineTo(r.right() - w * 0.75, r.center().y());
        path.lineTo(r.right() - w * 0.3, r.bottom() - h * 0.15);
    }
    p.setPen(QPen(colour, w * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Back panel with a tab (38% to 46% across) behind a lighter front panel. The front runs from 40%
// to 92% of the height, ending where the back does.
void drawFolder(QPainter& p, const QRectF& r)
{
    QPainterPath back;
    back.moveTo(r.left(), r.top() + r.height() * 0.2);
    back.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.2);
    back.lineTo(r.left() + r.width() * 0.46, r.top() + r.height() * 0.3);
    back.lineTo(r.right(), r.top() + r.height() * 0.3);
    back.lineTo(r.right(), r.bottom() - r.height() * 0.08);
    back.lineTo(r.left(), r.bottom() - r.height() * 0.08);
    back.closeSubpath();
    p.setPen(QPen(QColor(0xb0, 0x7a, 0x10), r.width() / 28.0));
    p.setBrush(QColor(0xf0, 0xb8, 0x40));
    p.drawPath(back);
    p.setBrush(QColor(0xf8, 0xd0, 0x68));
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.4, r.width(), r.height() * 0.52));
}

// Vertical offsets also scale from the width, so the page assumes a square `r`. The top-right
// corner is cut diagonally, and the three grey lines sit at 42%, 56% and 70% of the width.
void drawDocument(QPainter& p, const QRectF& r)
{
    const double w = r.width();
    QPainterPath page;
    page.moveTo(r.left() + w * 0.18, r.top() + w * 0.06);
    page.lineTo(r.right() - w * 0.38, r.top() + w * 0.06);
    page.lineTo(r.right() - w * 0.18, r.top() + w * 0.26);
    page.lineTo(r.right() - w * 0.18, r.bottom() - w * 0.06);
    page.lineTo(r.left() + w * 0.18, r.bottom() - w * 0.06);
    page.closeSubpath();
    p.setPen(QPen(kGrey, w / 20.0));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb0), w / 22.0));
    for (int i = 0; i < 3; ++i) {
        const double y = r.top() + w * (0.42 + 0.14 * i);
        p.drawLine(QPointF(r.left() + w * 0.3, y), QPointF(r.right() - w * 0.3, y));
    }
}

// Inset 10% all round. The white label covers the top 60% × 34% of the body, and the lighter
// shutter sits 8% above its bottom.
void drawDisk(QPainter& p, const QRectF& r)
{
    const QRectF d
        = r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1);
    p.setPen(QPen(kDarkBlue, r.width() / 20.0));
    p.setBrush(kBlue);
    p.drawRoundedRect(d, d.width() * 0.1, d.width() * 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(d.left() + d.width() * 0.2, d.top() + d.height() * 0.08, d.width() * 0.6,
        d.height() * 0.34));
    p.setBrush(QColor(0xdd, 0xe6, 0xf2));
    p.drawRect(QRectF(d.left() + d.width() * 0.25, d.bottom() - d.height() * 0.38, d.width() * 0.5,
        d.height() * 0.3));
}

// Sixteen segments of π/8 (22.5°) each alternate between the outer radius (46% of the width) and
// the inner one (34%). Each segment is a chord p0→p1, and the step to the next segment's p0 draws
// the radial side of a tooth. At width 32 the radii are 14.72 and 10.88, and segment 0 spans
// −11.25° to +11.25°.
void drawGear(QPainter& p, const QRectF& r, const QColor& colour)
{
    const QPointF c = r.center();
    const double outer = r.width() * 0.46;
    const double inner = r.width() * 0.34;
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const double rad = (i % 2 == 0) ? outer : inner;
        const QPointF p0(c.x() + rad * std::cos(a0), c.y() + rad * std::sin(a0));
        const QPointF p1(c.x() + rad * std::cos(a1), c.y() + rad * std::sin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    // Odd-even filling leaves this centre circle (14% of the width) empty as the axle hole.
    gear.addEllipse(c, r.width() * 0.14, r.width() * 0.14);
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(gear);
}

// Every offset scales from the width, so `r` is treated as a square. Each Art value has a case
// here; a value added to Art without one would stay transparent.
void drawArt(QPainter& p, Art art, const QRectF& r)
{
    const double w = r.width();
    switch (art) {
    case Art::Photos:
    case Art::Application: {
        drawPhoto(p, QRectF(r.left() + w * 0.02, r.top() + w * 0.08, w * 0.72, w * 0.58),
            QColor(0x90, 0x98, 0xa0));
        drawPhoto(p, QRectF(r.left() + w * 0.22, r.top() + w * 0.3, w * 0.76, w * 0.62), kDarkBlue);
        break;
    }
    case Art::Filters: {
        // Three overlapping colour lenses.
        p.setPen(Qt::NoPen);
        const double d = w * 0.52;
        QColor c1 = kRed, c2 = kGreen, c3 = kBlue;
        // Alpha 190 of 255 lets the overlaps mix, so the three discs read as lenses.
        c1.setAlpha(190);
        c2.setAlpha(190);
        c3.setAlpha(190);
        p.setBrush(c1);
        p.drawEllipse(QRectF(r.left() + w * 0.06, r.top() + w * 0.06, d, d));
        p.setBrush(c2);
        p.drawEllipse(QRectF(r.right() - w * 0.06 - d, r.top() + w * 0.06, d, d));
        p.setBrush(c3);
        p.drawEllipse(QRectF(r.center().x() - d / 2, r.bottom() - w * 0.04 - d, d, d));
        break;
    }
    case Art::Output: {
        drawFolder(p, QRectF(r.left() + w * 0.04, r.top() + w * 0.12, w * 0.92, w * 0.8));
        drawArrow(
            p, QRectF(r.left() + w * 0.3, r.top() + w * 0.42, w * 0.42, w * 0.42), true, kDarkBlue);
        break;
    }
    case Art::Process: {
        drawGear(p, QRectF(r.left() + w * 0.02, r.top() + w * 0.02, w * 0.7, w * 0.7), kGrey);
        QPainterPath play;
        play.moveTo(r.left() + w * 0.5, r.top() + w * 0.45);
        play.lineTo(r.right() - w * 0.02, r.top() + w * 0.72);
        play.lineTo(r.left() + w * 0.5, r.bottom() - w * 0.01);
        play.closeSubpath();
        // The white outline separates the play triangle from the gear it overlaps.
        p.setPen(QPen(Qt::white, w / 24.0));
        p.setBrush(kGreen);
        p.drawPath(play);
        break;
    }
    case Art::Add:
    case Art::ZoomIn:
        drawPlusMinus(p, r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04), true, kGreen);
        break;
    case Art::Remove:
    case Art::ZoomOut:
        drawPlusMinus(p, r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04), false, kRed);
        break;
    case Art::Previous:
        drawArrow(p, r, false, kDarkBlue);
        break;
    case Art::Next:
        drawArrow(p, r, true, kDarkBlue);
        break;
    case Art::RenameAdd:
        drawPlusMinus(p, r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04), true, kBlue);
        break;
    case Art::NewProject:
        drawDocument(p, r);
        drawPlusMinus(p, QRectF(r.right() - w * 0.45, r.bottom() - w * 0.45, w * 0.44, w * 0.44),
            true, kGreen);
        break;
    case Art::OpenProject:
        drawFolder(p, r.adjusted(w * 0.04, w * 0.08, -w * 0.04, -w * 0.04));
        break;
    case Art::SaveProject:
        drawDisk(p, r);
        break;
    case Art::SaveProjectAs:
        drawDisk(p, r.adjusted(0, 0, -w * 0.2, -w * 0.2));
        drawPlusMinus(p, QRectF(r.right() - w * 0.42, r.bottom() - w * 0.42, w * 0.4, w * 0.4),
            true, kOrange);
        break;
    case Art::OpenFolder:
        drawFolder(p, r.adjusted(w * 0.04, w * 0.08, -w * 0.04, -w * 0.04));
        drawArrow(
            p, QRectF(r.left() + w * 0.3, r.top() + w * 0.4, w * 0.4, w * 0.4), true, kDarkBlue);
        break;
    case Art::Help:
    case Art::About: {
        p.setPen(Qt::NoPen);
        p.setBrush(art == Art::Help ? kBlue : kGrey);
        p.drawEllipse(r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04));
        QFont font;
        font.setBold(true);
        // The glyph is 62% of the icon, but never below 6 pixels: at 14 it is 8, at 8 it would be
        // 4 and becomes 6.
        font.setPixelSize(std::max(6, int(w * 0.62)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(
            r, Qt::AlignCenter, art == Art::Help ? QStringLiteral("?") : QStringLiteral("i"));
        break;
    }
    case Art::Exit: {
        p.setPen(QPen(kRed, w * 0.14, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF ring = r.adjusted(w * 0.16, w * 0.16, -w * 0.16, -w * 0.16);
        // Qt angles count in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 120° and sweeping 300° leaves a 60° gap centred on the top, where the line is drawn.
        p.drawArc(ring, 120 * 16, 300 * 16);
        p.drawLine(
            QPointF(r.center().x(), r.top() + w * 0.08), QPointF(r.center().x(), r.center().y()));
        break;
    }
    }
}

// Freedesktop theme names for the standard commands. The wizard pictures, RenameAdd and
// Application get nullptr, so they always use the drawings.
const char* themeName(Art art)
{
    switch (art) {
    case Art::NewProject:
        return "document-new";
    case Art::OpenProject:
        return "document-open";
    case Art::SaveProject:
        return "document-save";
    case Art::SaveProjectAs:
        return "document-save-as";
    case Art::OpenFolder:
        return "folder-open";
    case Art::Help:
        return "help-contents";
    case Art::About:
        return "help-about";
    case Art::Exit:
        return "application-exit";
    case Art::Add:
        return "list-add";
    case Art::Remove:
        return "list-remove";
    case Art::Previous:
        return "go-previous";
    case Art::Next:
        return "go-next";
    case Art::ZoomIn:
        return "zoom-in";
    case Art::ZoomOut:
        return "zoom-out";
    default:
        // The wizard pictures are ours; a theme's generic glyphs say less.
        return nullptr;
    }
}

// A pixmap of `size` logical pixels, as sharp as the screen's pixels.
QPixmap canvas(const QSize& size)
{
    // Without an application object the ratio falls back to 1. At a ratio of 2, a 440×200 request
    // becomes 880×400 device pixels painted in logical coordinates.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // The pixels are not initialised; each caller fills the whole pixmap before painting.
    return pixmap;
}

QPixmap drawPixmap(Art art, int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // Transparent first, so only the drawn shapes show on toolbars.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Because the pixmap carries the ratio, the painter works in logical units; `size` fits both
    // 1× and 2× renderings.
    drawArt(painter, art, QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace

QIcon bundledIcon(Art art)
{
    // One icon per Art, built on the first call and returned from here afterwards.
    static QHash<int, QIcon> cache;
    const int key = int(art);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QIcon icon;
    // Seven sizes at ratios 1 and 2 give fourteen pixmaps, so QIcon can choose a sharp one for any
    // common button size and screen.
    for (int size : { 14, 16, 22, 24, 32, 48, 64 }) {
        icon.addPixmap(drawPixmap(art, size, 1.0));
        icon.addPixmap(drawPixmap(art, size, 2.0));
    }
    cache.insert(key, icon);
    return icon;
}

QIcon artIcon(Art art)
{
    // A null name skips the theme entirely, so those Art values always come from bundledIcon.
    const char* name = themeName(art);
    if (name && QIcon::hasThemeIcon(QString::fromLatin1(name))) {
        // A theme whose files this Qt cannot read gives an icon without pixmaps.
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
        if (!themed.pixmap(16, 16).isNull())
            return themed;
    }
    return bundledIcon(art);
}

QPixmap productPicture(const QSize& size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The diagonal gradient fills the whole pixmap, which covers the uninitialised pixels from
    // canvas.
    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0, QColor(0x16, 0x3a, 0x6b));
    bg.setColorAt(1, QColor(0x2f, 0x7a, 0xc8));
    p.fillRect(QRect(QPoint(), size), bg);
    const double h = size.height();
    // A fanned stack of photos on the right.
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(size.width() - h * 0.42, h * 0.5);
        p.rotate(-14 + 12 * i);
        const double pw = h * 0.46;
        drawPhoto(p, QRectF(-pw / 2, -pw * 0.38, pw, pw * 0.76),
            i == 2 ? QColor(Qt::white) : QColor(0xd8, 0xe2, 0xee));
        p.restore();
    }
    QFont title;
    // Title 14% and subtitle 6% of the height: 28 and 12 pixels for the About picture's 200.
    title.setPixelSize(int(h * 0.14));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF text(h * 0.12, h * 0.22, size.width() * 0.56, h * 0.22);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelbrin Pro"));
    QFont sub;
    sub.setPixelSize(int(h * 0.06));
    p.setFont(sub);
    p.setPen(QColor(0xdc, 0xe8, 0xf8));
    p.drawText(QRectF(h * 0.12, h * 0.45, size.width() * 0.56, h * 0.2),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        QCoreApplication::translate("kelbrin::gui::Artwork",
            "Batch photo processing:\nfilters, formats, names and sizes."));
    return pixmap;
}

QPixmap wizardPicture(const QSize& size)
{
    QPixmap pixmap = canvas(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Sizes follow the shorter side. Each photo is 80% × 60% of it, centred and turned by −12°, 0°
    // and 12°, with opacity 0.55, 0.75 and 0.95, so the front one is nearly solid.
    const double s = std::min(size.width(), size.height());
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.rotate(-12 + 12 * i);
        p.setOpacity(0.55 + 0.2 * i);
        drawPhoto(p, QRectF(-s * 0.4, -s * 0.3, s * 0.8, s * 0.6),
            i == 2 ? QColor(0x8a, 0x94, 0xa0) : QColor(0xc0, 0xc8, 0xd0));
        p.restore();
    }
    return pixmap;
}

QPixmap logoPicture(const QSize& size)
{
    QPixmap pixmap = canvas(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double h = size.height();
    // The photo is 90% of the height wide, 2 pixels from the left. The name starts at 1.05
    // heights, just right of it, in a font 42% of the height.
    drawPhoto(p, QRectF(2, h * 0.15, h * 0.9, h * 0.7), kDarkBlue);
    QFont font;
    font.setPixelSize(int(h * 0.42));
    font.setBold(true);
    p.setFont(font);
    p.setPen(kDarkBlue);
    p.drawText(QRectF(h * 1.05, 0, size.width() - h * 1.05, h), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Kelbrin Pro"));
    return pixmap;
}

} // namespace kelbrin::gui
