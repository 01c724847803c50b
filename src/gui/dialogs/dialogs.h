#pragma once
// The one door through which every window asks the user something: message
// boxes, file and folder choosers, the colour picker. The application answers
// with Qt's dialogs (QtDialogs); the tests install a scripted answerer.
//
// Called on the GUI thread only.
#include "core/process/overwrite.h"

#include <QColor>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kelbrin::gui {

class Dialogs {
    Q_DECLARE_TR_FUNCTIONS(Dialogs)

public:
    virtual ~Dialogs() = default;

    // A message box; returns the button pressed (defaultButton when the box is
    // closed without a choice, or Cancel/No when there is one).
    virtual QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton)
        = 0;

    // An open dialog allowing several files; empty when cancelled. nameFilters
    // are in Qt's "label (patterns)" form; the first one is selected.
    virtual QStringList openFileNames(QWidget* parent, const QString& title, const QString& folder,
        const QStringList& nameFilters)
        = 0;
    // An open dialog for one file; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
        const QStringList& nameFilters)
        = 0;
    // A save dialog; empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& fileName,
        const QStringList& nameFilters)
        = 0;
    // A folder chooser; empty when cancelled.
    virtual QString folder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
    // A line of text, starting as `value`; nothing when cancelled.
    virtual std::optional<QString> text(
        QWidget* parent, const QString& title, const QString& label, const QString& value)
        = 0;
    // A colour picker; nothing when cancelled.
    virtual std::optional<QColor> colour(
        QWidget* parent, const QString& title, const QColor& initial)
        = 0;

    // The overwrite question of a run (frmOverwrite): one of the five answers.
    virtual OverwriteAnswer overwrite(QWidget* parent, const QString& message);
    // The question asked before a run that does not prompt, when outputs
    // would replace their own source photos: "Replace", "Skip them", "Cancel".
    virtual SourceReplacement replaceSources(QWidget* parent, const QString& question);

    // Conveniences over message().
    QMessageBox::StandardButton askYesNoCancel(
        QWidget* parent, const QString& title, const QString& text);
    QMessageBox::StandardButton askYesNo(
        QWidget* parent, const QString& title, const QString& text);
    void warning(QWidget* parent, const QString& title, const QString& text);
    void information(QWidget* parent, const QString& title, const QString& text);
};

// The dialogs of the real application.
class QtDialogs : public Dialogs {
public:
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override;
    QStringList openFileNames(QWidget* parent, const QString& title, const QString& folder,
        const QStringList& nameFilters) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
        const QStringList& nameFilters) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& fileName,
        const QStringList& nameFilters) override;
    QString folder(QWidget* parent, const QString& title, const QString& startFolder) override;
    std::optional<QString> text(
        QWidget* parent, const QString& title, const QString& label, const QString& value) override;
    std::optional<QColor> colour(
        QWidget* parent, const QString& title, const QColor& initial) override;
};

// The answerer every window uses: QtDialogs unless one was installed.
Dialogs& dialogs();
// Installs an answerer (not owned) and returns the previous one; nullptr
// goes back to QtDialogs.
Dialogs* setDialogs(Dialogs* answerer);

// Installs an answerer for the lifetime of a scope (tests).
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs* answerer)
        : m_previous(setDialogs(answerer))
    {
    }
    ~ScopedDialogs() { setDialogs(m_previous); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* m_previous;
};

} // namespace kelbrin::gui

namespace kelbrin::gui {

// Qt's name filters ("label (patterns)") with each label in the window's
// language: the photo file types of the core (toQtNameFilters()).
QStringList translatedNameFilters(const QStringList& filters);

// The folder chooser of the photo page and the output folder page: owned by
// `owner`, starting at the home folder; the chosen folder or "" when cancelled.
QString browseForFolder(QWidget* owner, const QString& title, const QString& startFolder);

// What openWithDesktop() opens: it names the application the desktop lacks.
enum class DesktopOpen { Folder, WebPage };

// Opens the folder or page with the desktop's application for it. When the
// desktop has none (no file manager, browser or opener installed), says so
// in a message naming the path, so the user can open it by hand. True when
// it was opened.
bool openWithDesktop(QWidget* parent, DesktopOpen what, const QString& path);

} // namespace kelbrin::gui
