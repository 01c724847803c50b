/*
 * Shows the product picture at 480 by 260 as the splash and centres it on the primary screen's
 * available area.
 */
#include "gui/app/splashwindow.h"

#include "gui/app/artwork.h"

#include <QGuiApplication>
#include <QScreen>

namespace kelbrin::gui {

SplashWindow::SplashWindow()
    : QSplashScreen(productPicture(QSize(480, 260)))
{
    setObjectName(QStringLiteral("frmSplash"));
    // Without a primary screen the splash keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace kelbrin::gui
