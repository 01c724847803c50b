#include "gui/project/openprogress.h"

#include "gui/app/besidethewindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kelbrin::gui {

OpenProgress::OpenProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmOpenProgress"));
    setWindowTitle(tr("Opening project..."));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Loading project, please wait..."), this));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 90);
    layout->addWidget(m_bar);
    setFixedWidth(320);
}

ProjectReadResult OpenProgress::read(
    const QString& path, Job& job, mdINI::MissingFileHandler missingFile)
{
    show();
    // The file is read on a thread of its own, so that a project of 100,000
    // photos keeps the window painted; the progress and the question about a
    // missing file come back to the window's thread. The dialog is modal:
    // nothing else can be done meanwhile.
    ProjectReadCallbacks callbacks;
    callbacks.missingFile = [this, &missingFile](const QString& title, const QString& text) {
        QMetaObject::invokeMethod(
            this, [&] { missingFile(title, text); }, Qt::BlockingQueuedConnection);
    };
    callbacks.progress = [bar = m_bar](int value) {
        QMetaObject::invokeMethod(bar, [bar, value] { bar->setValue(value); });
    };
    ProjectReadResult result;
    runBesideTheWindow([&] { result = readProject(path, job, callbacks); });
    accept();
    return result;
}

} // namespace kelbrin::gui
