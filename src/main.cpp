#include "cli/cli.h"
#include "engine/engine.h"
#include "gui/app/mainwindow.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    std::string engineError;
    const bool engineReady = kelbrin::engine::initialise(argv[0], &engineError);

    if (kelbrin::cli::wantsCommandLine(argc, argv))
        return kelbrin::cli::run(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelbrin"));
    QApplication::setApplicationVersion(QStringLiteral(KELBRIN_VERSION));
    if (!engineReady) {
        QMessageBox::critical(nullptr, QStringLiteral("Kelbrin Pro"),
                              QStringLiteral("The imaging engine could not start:\n%1")
                                  .arg(QString::fromStdString(engineError)));
        return 1;
    }
    kelbrin::gui::MainWindow window;
    window.show();
    return app.exec();
}
