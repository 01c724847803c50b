#include "gui/app/mainwindow.h"

#include "core/app/appinfo.h"

#include <QLabel>

namespace kelbrin::gui {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kProductName));
    setMinimumSize(800, 563);
    auto* placeholder = new QLabel(tr("Kelbrin"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

}  // namespace kelbrin::gui
