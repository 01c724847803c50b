// The window's program, which the kelbrin command starts when it is given no
// command-line run (see main.cpp). Installed in the package's own folder, not
// on the PATH.
#include "common/largepages.h"
#include "core/imaging/startup.h"
#include "gui/app/mainwindow.h"
#include "gui/app/splashwindow.h"
#include "gui/app/translations.h"
#include "gui/project/projectcommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <clocale>
#include <memory>

namespace {

// The folder of the kelbrin command, where a portable settings.ini and the
// data folders are found: installed, this program lives in the package's own
// folder beside it; in a build tree the two are side by side.
QString programFolder()
{
    const QDir own(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(own.filePath(QStringLiteral(KELBRIN_PROGRAM_FOLDER)));
    if (QFileInfo(QDir(installed).filePath(QStringLiteral("kelbrin"))).isExecutable())
        return installed;
    return own.path();
}

} // namespace

int main(int argc, char** argv)
{
    // started by the kelbrin command with large pages: the environment is
    // put back for what the window opens
    kelbrin::largepages::settle();

    const kelbrin::Outcome engine = kelbrin::imaging::startEngine(argv[0]);

    QApplication app(argc, argv);
    // Qt has set the C library's locale from the environment; the imaging
    // libraries read and write numbers in files and option strings, and a
    // German decimal comma must not reach them. Qt's own number and date
    // formats for the window still follow QLocale::system().
    std::setlocale(LC_NUMERIC, "C");
    const kelbrin::gui::Translations translations;
    QApplication::setApplicationName(QStringLiteral("Kelbrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelbrin Pro"));
    QApplication::setApplicationVersion(QStringLiteral(KELBRIN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelbrin"));
    if (!engine) {
        QMessageBox::critical(nullptr, QStringLiteral("Kelbrin Pro"),
            QCoreApplication::translate(
                "kelbrin::gui::MainWindow", "The imaging engine could not start:\n%1")
                .arg(engine.reason()));
        return 1;
    }

    // The first argument that is not an option names a project to open.
    bool splash = true;
    QString project;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--no-splash"))
            splash = false;
        else if (project.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            project = args.at(i);
    }

    std::unique_ptr<kelbrin::gui::MainWindow> window;
    auto showMainWindow = [&] {
        kelbrin::gui::MainWindow::Options options;
        options.programFolder = programFolder();
        window = std::make_unique<kelbrin::gui::MainWindow>(options);
        window->show();
        if (!project.isEmpty())
            window->projectCommands()->openProjectFromCommandLine(project);
    };

    std::unique_ptr<kelbrin::gui::SplashWindow> splashWindow;
    if (splash) {
        splashWindow = std::make_unique<kelbrin::gui::SplashWindow>();
        splashWindow->show();
        QApplication::processEvents();
        QTimer::singleShot(kelbrin::gui::kSplashMilliseconds, [&] {
            showMainWindow();
            splashWindow->finish(window.get());
        });
    } else {
        showMainWindow();
    }
    return app.exec();
}
