// The main window with a large project: the longest time the window's thread
// is held (no event handled) while the project opens, its photo list is
// sorted, scrolled to the end and selected whole, a folder tree is added and
// "Preview names..." is shown.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_window PROJECT.kbpj [FOLDER]
// (FOLDER: a tree added with Add Folder, subfolders included, after it)
//
// A timer of 1 ms on the window's thread notes the longest gap between two of
// its ticks during each step: that is the longest the window could not
// repaint or answer the user.
#include "core/imaging/startup.h"
#include "gui/app/lastfolders.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/project/projectcommands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace kelbrin;

namespace {

// Answers every dialog, so that nothing waits for a person.
class DefaultAnswers : public gui::Dialogs {
public:
    // (a question to save the project at the end is answered No: the
    // benchmark leaves the project as it was)
    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon, const QString&, const QString&,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) override
    {
        for (QMessageBox::StandardButton no : { QMessageBox::No, QMessageBox::Discard }) {
            if (buttons.testFlag(no))
                return no;
        }
        return def;
    }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QStringList&) override
    {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QStringList&) override
    {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QStringList&) override
    {
        return {};
    }
    QString folder(QWidget*, const QString&, const QString&) override { return folderToAdd; }
    QString folderToAdd;
    std::optional<QString> text(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QColor> colour(QWidget*, const QString&, const QColor&) override
    {
        return std::nullopt;
    }
};

struct Step {
    const char* name;
    std::function<void()> run;
    // done when this says so (steps that go on in the background)
    std::function<bool()> finished = [] { return true; };
};

} // namespace

int main(int argc, char** argv)
{
    if (!imaging::startEngine(argv[0])) {
        std::fprintf(stderr, "bench_window: the imaging engine could not start\n");
        return 2;
    }
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench_window PROJECT.kbpj [FOLDER]\n");
        return 2;
    }
    DefaultAnswers answers;
    if (argc == 3) // added with Add Folder, subfolders included, after the project
        answers.folderToAdd = QString::fromLocal8Bit(argv[2]);
    gui::ScopedDialogs seam(&answers);
    gui::MainWindow window;
    window.show();
    auto* grid = window.findChild<QTableView*>(QStringLiteral("lvPhoto"));
    const QString project = QString::fromLocal8Bit(argv[1]);

    const QList<Step> steps {
        { "open the project",
            [&] { window.projectCommands()->openProjectFromCommandLine(project); } },
        { "sort by name", [&] { Q_EMIT grid->horizontalHeader()->sectionClicked(0); } },
        { "sort by path, back",
            [&] {
                Q_EMIT grid->horizontalHeader()->sectionClicked(3);
                Q_EMIT grid->horizontalHeader()->sectionClicked(3);
            } },
        { "scroll to the end", [&] { grid->scrollToBottom(); } },
        { "select all", [&] { grid->selectAll(); } },
        { "Add Folder",
            [&] {
                if (answers.folderToAdd.isEmpty())
                    return;
                const bool was = gui::includeSubfolders();
                gui::rememberIncludeSubfolders(true);
                window.findChild<QAction*>(QStringLiteral("mnuAddFolder"))->trigger();
                gui::rememberIncludeSubfolders(was);
            } },
        { "Preview names...",
            [&] { window.findChild<QPushButton*>(QStringLiteral("cmdPreviewNames"))->click(); },
            [&] {
                const auto* summary
                    = window.findChild<QLabel*>(QStringLiteral("lblPreviewNamesSummary"));
                return summary && summary->text().contains(QLatin1String("output(s)"));
            } },
    };

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    int next = 0;
    QElapsedTimer stepTime;
    std::function<void()> runNext = [&] {
        if (next == steps.size()) {
            app.quit();
            return;
        }
        const Step& step = steps[next];
        longest = 0;
        stepTime.start();
        lastTick = clock.nsecsElapsed();
        step.run();
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        // wait for what the step goes on doing, then let what it left for the
        // event loop run, then report
        auto* poll = new QTimer(&app);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&, &step = step, poll] {
            if (!step.finished())
                return;
            poll->deleteLater();
            const double took = stepTime.nsecsElapsed() / 1e6;
            QTimer::singleShot(200, [&, &step = step, took] {
                std::printf("%-20s %7.0f ms in all, the window held at most %5.0f ms\n", step.name,
                    took, longest / 1e6);
                std::fflush(stdout);
                ++next;
                QTimer::singleShot(0, runNext);
            });
        });
        poll->start();
    };
    clock.start();
    ticker.start();
    QTimer::singleShot(100, runNext);
    return app.exec();
}
