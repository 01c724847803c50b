/*
 * Subclasses the main window so that project commands and photo processing append a name to calls
 * instead of acting. The constructor installs a RecordedCommands object that holds a reference
 * back to this window. saveSucceeds decides what writeProjectFile and saveProjectAs report.
 */
#pragma once
// The main window with its project and process commands recorded instead of
// run, for the GUI tests.
#include "gui/app/mainwindow.h"
#include "gui/project/projectcommands.h"

#include <QStringList>

#include <memory>

namespace kelbrin::test {

class RecordingWindow : public gui::MainWindow {
public:
    explicit RecordingWindow(const Options& options = {})
        : gui::MainWindow(options)
    {
        // The commands object refers to this window through m_recorder, so it must not outlive the
        // window.
        setProjectCommands(std::make_unique<RecordedCommands>(*this));
    }

    QStringList calls;
    bool saveSucceeds = true;

    void processPhotos() override { calls << QStringLiteral("ProcessPhotos"); }

private:
    class RecordedCommands : public gui::ProjectCommands {
    public:
        explicit RecordedCommands(RecordingWindow& window)
            : gui::ProjectCommands(window)
            , m_recorder(window)
        {
        }
        void newProject() override { m_recorder.calls << QStringLiteral("NewProject"); }
        void openProject() override { m_recorder.calls << QStringLiteral("OpenProject"); }
        bool writeProjectFile(const QString& path) override
        {
            // The target path is logged after the name, so tests can check where a save was aimed.
            m_recorder.calls << QStringLiteral("writeProject ") + path;
            return m_recorder.saveSucceeds;
        }
        bool saveProjectAs() override
        {
            m_recorder.calls << QStringLiteral("SaveProjectAs");
            return m_recorder.saveSucceeds;
        }

    private:
        RecordingWindow& m_recorder;
    };
};

} // namespace kelbrin::test
