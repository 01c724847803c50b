#pragma once
// The viewer of the windows: shows one image on white, without a border or a
// menu of its own, in one of the zoom modes
//   1  the image at its own size (scroll bars when it is larger),
//   2  fitted to the viewer keeping its proportions,
//   6  stretched to fill the viewer,
//   0  a free zoom factor, reached through zoomIn()/zoomOut().
// The image it is given may be a display-sized rendering of a larger photo:
// sizes and zoom factors always refer to the photo's full size, so a
// 50-megapixel photo is shown from a rendering of a few hundred kilobytes.
#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace kelbrin::gui {

class ImageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { ZoomCustom = 0, ZoomOwnSize = 1, ZoomFit = 2, ZoomStretch = 6 };

    explicit ImageViewer(QWidget* parent = nullptr);

    // Shows `rendering` as the image of a photo of `fullSize` pixels (the
    // rendering's own size when fullSize is empty).
    void displayImage(const QImage& rendering, const QSize& fullSize = QSize());
    // Swaps in a sharper rendering of the photo shown, keeping the zoom.
    void replaceRendering(const QImage& rendering);
    // Empties the viewer.
    void clear();
    // Empties the viewer and says why in its middle (a photo that could not
    // be opened or filtered).
    void showMessage(const QString& message);
    const QString& message() const { return m_message; }
    // A small word in the viewer's upper left corner ("approximate",
    // "exact": how the rendering shown was computed); empty hides it.
    void setMark(const QString& mark, const QString& toolTip = QString());
    QString mark() const;
    // The mark of a preview's step: "exact" when computed on the full-size
    // photo, as the run does; "approximate" on a smaller copy.
    void markStep(bool exact);

    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    // The full size of the shown photo; empty without an image.
    QSize imageSize() const { return m_fullSize; }

    int zoomMode() const { return m_mode; }
    void setZoomMode(int mode);
    // Screen pixels per photo pixel as currently drawn (0 without an image).
    double zoomFactor() const;
    // The rectangle, in viewport coordinates, the image is drawn into.
    QRect imageRect() const;

public Q_SLOTS:
    void zoomIn();
    void zoomOut();
    // A free zoom factor (photo pixels to screen pixels), the centre kept.
    void setZoomFactor(double factor);
    // The wheel zooms in and out at the pointer instead of scrolling.
    void setWheelZoom(bool on) { m_wheelZoom = on; }

Q_SIGNALS:
    // The right mouse button was released over the viewer.
    void rightClicked(const QPoint& globalPos);
    // The zoom or the viewer's size changed.
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QSize sizeHint() const override;

private:
    QSize drawnSize() const;
    void updateScrollBars();
    void zoomAt(double factor, const QPoint& anchor);
    void placeMark();

    QImage m_image;
    QSize m_fullSize;
    QString m_message;
    int m_mode = ZoomFit;
    bool m_wheelZoom = false;
    double m_customFactor = 1.0;
    mutable QPixmap m_scaled; // the rendering scaled to the drawn size
    QLabel* m_mark = nullptr;
};

} // namespace kelbrin::gui
