#include "gui/project/openprogress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kelbrin::gui {

OpenProgress::OpenProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmOpenProgress"));
    setWindowTitle(QStringLiteral("Opening project..."));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Loading project, please wait..."), this));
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
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    ProjectReadCallbacks callbacks;
    callbacks.missingFile = std::move(missingFile);
    callbacks.progress = [this](int value) {
        m_bar->setValue(value);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    callbacks.yield = [&] {
        // keep the window painted on a long photo list, without paying for
        // an event pass on every row
        if (sinceRepaint.elapsed() > 50) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceRepaint.restart();
        }
    };
    const ProjectReadResult result = readProject(path, job, callbacks);
    accept();
    return result;
}

} // namespace kelbrin::gui
