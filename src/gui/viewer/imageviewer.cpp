/*
 * Draws one image into a scroll area's viewport, at a zoom factor measured against the photo's
 * full size rather than the rendering's. displayImage and replaceRendering set the image, and the
 * zoom methods change m_mode and m_customFactor. The methods that change the image or the zoom
 * drop the cached scaled pixmap, and all but replaceRendering recompute the scroll bar ranges from
 * drawnSize before asking for a repaint. paintEvent places the image with imageRect: centred on an
 * axis where it fits, offset by the scroll bar where it does not. Right clicks and the keyboard
 * menu key become the rightClicked signal.
 */
#include "gui/viewer/imageviewer.h"

#include "core/app/numbers.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kelbrin::gui {

namespace {

// Each zoom step multiplies or divides the factor by 1.25. Zoom in, zoom out, setZoomFactor and
// the wheel keep custom factors between 1% and 32 times the photo's size.
constexpr double kZoomStep = 1.25;
constexpr double kMinFactor = 0.01;
constexpr double kMaxFactor = 32.0;

} // namespace

ImageViewer::ImageViewer(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The mark is a child of the viewport, so it sits over the image and stays put while the image
    // scrolls.
    m_mark = new QLabel(viewport());
    m_mark->setObjectName(QStringLiteral("lblPreviewMark"));
    m_mark->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255, 255, 255, 170); color: #333; padding: 1px 4px; }"));
    QFont small = m_mark->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_mark->setFont(small);
    m_mark->hide();
}

void ImageViewer::setMark(const QString& mark, const QString& toolTip)
{
    m_mark->setText(mark);
    m_mark->setToolTip(toolTip);
    // An empty text hides the label, which is how clear() removes the mark.
    m_mark->setVisible(!mark.isEmpty());
    placeMark();
}

void ImageViewer::markStep(bool exact)
{
    if (exact)
        setMark(tr("exact"), tr("Computed on the full-size photo, as the run does."));
    else
        setMark(tr("approximate"),
            tr("Computed on a smaller copy of the photo; the exact preview follows."));
}

QString ImageViewer::mark() const
{
    // isVisibleTo(this) checks only whether the label itself is hidden, so the mark is reported
    // even before the viewer's window is shown.
    return m_mark->isVisibleTo(this) ? m_mark->text() : QString();
}

void ImageViewer::placeMark()
{
    // the upper left corner: watermarks, dates and borders' captions are
    // placed at the lower right far more often
    m_mark->adjustSize();
    m_mark->move(4, 4);
    m_mark->raise();
}

void ImageViewer::displayImage(const QImage& rendering, const QSize& fullSize)
{
    m_message.clear();
    m_image = rendering;
    // Example: a 600×400 rendering of a 6000×4000 photo keeps fullSize 6000×4000, so fit and zoom
    // factors compare the viewport with the photo, not with the rendering.
    m_fullSize = fullSize.isEmpty() ? rendering.size() : fullSize;
    if (m_image.isNull())
        m_fullSize = QSize();
    m_scaled = QPixmap();
    // A custom zoom goes back to 100% for each new image, while own size, fit and stretch keep
    // their mode.
    if (m_mode == ZoomCustom)
        m_customFactor = 1.0;
    updateScrollBars();
    viewport()->update();
}

void ImageViewer::replaceRendering(const QImage& rendering)
{
    // A rendering is swapped in only while an image is shown. The full size, the mode and the
    // scroll positions stay, so the sharper rendering appears in place.
    if (m_image.isNull() || rendering.isNull())
        return;
    m_image = rendering;
    m_scaled = QPixmap();
    viewport()->update();
}

void ImageViewer::clear()
{
    m_message.clear();
    setMark(QString());
    m_image = QImage();
    m_fullSize = QSize();
    m_scaled = QPixmap();
    updateScrollBars();
    viewport()->update();
}

void ImageViewer::showMessage(const QString& message)
{
    clear();
    m_message = message;
    viewport()->update();
}

void ImageViewer::setZoomMode(int mode)
{
    // Unknown mode numbers are ignored and the mode stays as it was.
    if (mode != ZoomOwnSize && mode != ZoomFit && mode != ZoomStretch && mode != ZoomCustom)
        return;
    if (mode == ZoomCustom)
        m_customFactor = zoomFactor() > 0 ? zoomFactor() : 1.0;
    m_mode = mode;
    m_scaled = QPixmap();
    updateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

double ImageViewer::zoomFactor() const
{
    if (m_fullSize.isEmpty())
        return 0.0;
    const QSize area = viewport()->size();
    switch (m_mode) {
    case ZoomOwnSize:
        return 1.0;
    case ZoomFit:
        // The smaller ratio is taken so that both sides fit: a 1000×500 viewport and a 4000×1000
        // photo give min(0.25, 0.5) = 0.25.
        return std::min(
            double(area.width()) / m_fullSize.width(), double(area.height()) / m_fullSize.height());
    case ZoomStretch:
        // Two factors in truth; the horizontal one stands for both.
        return double(area.width()) / m_fullSize.width();
    default:
        return m_customFactor;
    }
}

QSize ImageViewer::drawnSize() const
{
    if (m_fullSize.isEmpty())
        return {};
    if (m_mode == ZoomStretch)
        return viewport()->size();
    const double factor = zoomFactor();
    // Each side is at least one pixel, so a tiny factor on a thin photo still draws something.
    return QSize(std::max(1, roundedInt(m_fullSize.width() * factor)),
        std::max(1, roundedInt(m_fullSize.height() * factor)));
}

QRect ImageViewer::imageRect() const
{
    const QSize size = drawnSize();
    if (size.isEmpty())
        return {};
    const QSize area = viewport()->size();
    // A smaller drawn image is centred; a larger one is shifted by the scroll bar value, so
    // scrolling 100 pixels right puts the image's left edge at x = -100.
    const int x = size.width() <= area.width() ? (area.width() - size.width()) / 2
                                               : -horizontalScrollBar()->value();
    const int y = size.height() <= area.height() ? (area.height() - size.height()) / 2
                                                 : -verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

void ImageViewer::zoomIn()
{
    if (m_fullSize.isEmpty())
        return;
    const double factor = std::min(kMaxFactor, zoomFactor() * kZoomStep);
    m_mode = ZoomCustom;
    m_customFactor = factor;
    m_scaled = QPixmap();
    updateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

void ImageViewer::zoomOut()
{
    if (m_fullSize.isEmpty())
        return;
    const double factor = std::max(kMinFactor, zoomFactor() / kZoomStep);
    m_mode = ZoomCustom;
    m_customFactor = factor;
    m_scaled = QPixmap();
    updateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

void ImageViewer::setZoomFactor(double factor)
{
    // The !(factor > 0) test also turns away NaN, which a factor <= 0 test would let through.
    if (m_fullSize.isEmpty() || !(factor > 0))
        return;
    zoomAt(std::clamp(factor, kMinFactor, kMaxFactor), viewport()->rect().center());
}

void ImageViewer::zoomAt(double factor, const QPoint& anchor)
{
    // the photo's point under the anchor stays under it
    const QRect before = imageRect();
    const double oldFactor = zoomFactor();
    // Example: at factor 0.5 with the image's top left at (-100, 0), an anchor at (300, 200) is
    // photo point (800, 400). At factor 1.0 that point is drawn at (800, 400), so the scroll bars
    // are set to (500, 200) to bring it back under the anchor.
    const QPointF photoPoint
        = oldFactor > 0 ? QPointF(anchor - before.topLeft()) / oldFactor : QPointF();
    m_mode = ZoomCustom;
    m_customFactor = factor;
    m_scaled = QPixmap();
    // The scroll ranges are updated for the new size before the values are set; otherwise the old
    // ranges would clamp them.
    updateScrollBars();
    const QPointF drawn = photoPoint * factor;
    horizontalScrollBar()->setValue(roundedInt(drawn.x() - anchor.x()));
    verticalScrollBar()->setValue(roundedInt(drawn.y() - anchor.y()));
    viewport()->update();
    Q_EMIT zoomChanged();
}

void ImageViewer::wheelEvent(QWheelEvent* event)
{
    if (!m_wheelZoom || m_fullSize.isEmpty()) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Only the vertical delta counts, and only its sign: each event with a vertical delta is one
    // 1.25 step whatever its size, and a purely horizontal swipe does nothing.
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    const double factor = steps > 0 ? zoomFactor() * kZoomStep : zoomFactor() / kZoomStep;
    zoomAt(std::clamp(factor, kMinFactor, kMaxFactor), event->position().toPoint());
    event->accept();
}

void ImageViewer::updateScrollBars()
{
    const QSize size = drawnSize();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    // The ranges are how far the drawn image exceeds the viewport. A smaller image gives 0, which
    // hides the bar under ScrollBarAsNeeded.
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - area.height()));
}

void ImageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    if (!m_message.isEmpty()) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
            Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    if (m_image.isNull())
        return;
    const QRect target = imageRect();
    if (target.isEmpty())
        return;
    // Scaling a display-sized rendering once per size keeps repaints cheap; a
    // rendering blown up far beyond its size is drawn directly instead. The
    // scaled copy has the screen's own pixels (twice the size at scale 2), so
    // a photo is as sharp as the screen can show it.
    const qreal dpr = viewport()->devicePixelRatioF();
    const QSize device = (QSizeF(target.size()) * dpr).toSize();
    // Example: a 1000×800 target at device ratio 2 needs a 2000×1600 pixmap, which is cached. A
    // target above 4096 device pixels on either side is scaled while painting instead of being
    // held as a huge pixmap.
    if (device.width() <= 4096 && device.height() <= 4096) {
        // The cached pixmap is rebuilt only when the needed device size changes; the methods that
        // change the image or the zoom empty it.
        if (m_scaled.size() != device) {
            m_scaled = QPixmap::fromImage(
                m_image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_scaled.setDevicePixelRatio(dpr);
        }
        painter.drawPixmap(target.topLeft(), m_scaled);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }
}

void ImageViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes the fit and stretch factors and the scroll ranges, so the ranges are
    // recomputed, the mark is placed again and, when there is an image, listeners are told.
    updateScrollBars();
    placeMark();
    if (!m_image.isNull())
        Q_EMIT zoomChanged();
}

void ImageViewer::mousePressEvent(QMouseEvent* event)
{
    // Taken here so that the release (the click) comes to this viewer too.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ImageViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The global position is sent so that a receiver can open a menu at the pointer.
        Q_EMIT rightClicked(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ImageViewer::contextMenuEvent(QContextMenuEvent* event)
{
    // The right-button release above is the signal; a keyboard menu key asks too.
    if (event->reason() == QContextMenuEvent::Keyboard)
        Q_EMIT rightClicked(event->globalPos());
    event->accept();
}

QSize ImageViewer::sizeHint() const
{
    return QSize(210, 210);
}

} // namespace kelbrin::gui
