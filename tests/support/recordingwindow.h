#pragma once
// The main window with its project and process entry points recorded instead
// of run, for the GUI tests.
#include "gui/app/mainwindow.h"

#include <QStringList>

namespace kelbrin::test {

class RecordingWindow : public gui::MainWindow {
public:
    using gui::MainWindow::MainWindow;

    QStringList calls;
    bool saveSucceeds = true;

    void NewProject() override { calls << QStringLiteral("NewProject"); }
    void OpenProject() override { calls << QStringLiteral("OpenProject"); }
    bool WriteProjectFile(const QString& path) override
    {
        calls << QStringLiteral("WriteProjectFile ") + path;
        return saveSucceeds;
    }
    bool SaveProjectAs() override
    {
        calls << QStringLiteral("SaveProjectAs");
        return saveSucceeds;
    }
    void ProcessPhotos() override { calls << QStringLiteral("ProcessPhotos"); }
};

} // namespace kelbrin::test
