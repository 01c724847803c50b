/*
 * Routes every question to the user through one replaceable answerer. dialogs() returns the
 * answerer installed with setDialogs(), or else a function-local QtDialogs. The base class builds
 * its yes/no, warning and information conveniences on the virtual message(), so a scripted
 * answerer sees them too. The overwrite and source-replacement questions have default bodies that
 * show real dialogs. Helpers at the end filter names, browse for folders and open paths, and they
 * also go through dialogs().
 */
#include "gui/dialogs/dialogs.h"

#include "core/app/appinfo.h"
#include "gui/process/overwritedialog.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace kelbrin::gui {

namespace {

QtDialogs& qtDialogs()
{
    static QtDialogs instance;
    return instance;
}

// Not owned; nullptr means the Qt answerer is used.
Dialogs* g_installed = nullptr;

} // namespace

Dialogs& dialogs()
{
    return g_installed ? *g_installed : qtDialogs();
}

Dialogs* setDialogs(Dialogs* answerer)
{
    // The previous answerer is handed back so that a caller such as ScopedDialogs can put it back
    // later.
    Dialogs* previous = g_installed;
    g_installed = answerer;
    return previous;
}

QMessageBox::StandardButton Dialogs::askYesNoCancel(
    QWidget* parent, const QString& title, const QString& text)
{
    return message(parent, QMessageBox::Question, title, text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

QMessageBox::StandardButton Dialogs::askYesNo(
    QWidget* parent, const QString& title, const QString& text)
{
    return message(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
        QMessageBox::Yes);
}

void Dialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    message(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Dialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    message(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton QtDialogs::message(QWidget* parent, QMessageBox::Icon icon,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // For a box made only of standard buttons, exec() returns the StandardButton value of the
    // button pressed, so the cast gives it back unchanged.
    const int result = box.exec();
    return static_cast<QMessageBox::StandardButton>(result);
}

QStringList QtDialogs::openFileNames(
    QWidget* parent, const QString& title, const QString& folder, const QStringList& nameFilters)
{
    QFileDialog dialog(parent, title, folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFilters);
    // Without this, the dialog would start on whatever filter it chooses rather than the first one
    // in the list.
    if (!nameFilters.isEmpty())
        dialog.selectNameFilter(nameFilters.first());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtDialogs::openFileName(
    QWidget* parent, const QString& title, const QString& folder, const QStringList& nameFilters)
{
    QFileDialog dialog(parent, title, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty())
        dialog.selectNameFilter(nameFilters.first());
    // The emptiness check keeps first() from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtDialogs::saveFileName(
    QWidget* parent, const QString& title, const QString& fileName, const QStringList& nameFilters)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    // A folder path sets where the dialog starts; any other non-empty name is offered as the file
    // to save.
    if (QFileInfo(fileName).isDir())
        dialog.setDirectory(fileName);
    else if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtDialogs::folder(QWidget* parent, const QString& title, const QString& startFolder)
{
    // Qt's static chooser already returns an empty string when cancelled.
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

std::optional<QString> QtDialogs::text(
    QWidget* parent, const QString& title, const QString& label, const QString& value)
{
    bool ok = false;
    const QString typed
        = QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, &ok);
    // ok tells a cancel apart from accepted empty text, which still comes back as an empty string.
    if (!ok)
        return std::nullopt;
    return typed;
}

std::optional<QColor> QtDialogs::colour(
    QWidget* parent, const QString& title, const QColor& initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent, title);
    // QColorDialog returns an invalid colour when cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

bool openWithDesktop(QWidget* parent, DesktopOpen what, const QString& path)
{
    // openUrl fails when the desktop has no application for the URL; only then is the user told.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    const bool folder = what == DesktopOpen::Folder;
    const QString shown = QDir::toNativeSeparators(path);
    // This goes through dialogs(), so an installed answerer also receives this message.
    dialogs().message(parent, QMessageBox::Information,
        folder ? Dialogs::tr("Open output folder") : Dialogs::tr("Help"),
        folder ? Dialogs::tr("No file manager is installed to open the folder with. The folder "
                             "is:\n\n%1")
                     .arg(shown)
               : Dialogs::tr("No web browser is installed to show the help with. The help page "
                             "is:\n\n%1")
                     .arg(shown),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

QStringList translatedNameFilters(const QStringList& filters)
{
    QStringList shown;
    for (const QString& filter : filters) {
        // For "JPEG images (*.jpg *.jpeg)", open is 11, so "JPEG images" is translated and "
        // (*.jpg *.jpeg)" is appended unchanged. A filter with no " (" (-1) or one starting at 0
        // has no label and is kept as it is.
        const qsizetype open = filter.lastIndexOf(QStringLiteral(" ("));
        if (open <= 0) {
            shown << filter;
            continue;
        }
        // translate() takes the source text as a char pointer, so the label is turned into UTF-8
        // bytes that live until the call returns.
        const QByteArray label = filter.left(open).toUtf8();
        shown << QCoreApplication::translate("kelbrin::PhotoFileTypes", label.constData())
                + filter.mid(open);
    }
    return shown;
}

QString browseForFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    // An empty start folder falls back to the user's home folder.
    return dialogs().folder(owner, title, startFolder.isEmpty() ? QDir::homePath() : startFolder);
}

} // namespace kelbrin::gui

namespace kelbrin::gui {

OverwriteAnswer Dialogs::overwrite(QWidget* parent, const QString& message)
{
    // The answer is read once the modal dialog has closed.
    OverwriteDialog dialog(message, parent);
    dialog.exec();
    return dialog.answer();
}

SourceReplacement Dialogs::replaceSources(QWidget* parent, const QString& question)
{
    // Made without standard buttons so that the custom buttons below carry the accept and reject
    // roles.
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kProductName), question,
        QMessageBox::NoButton, parent);
    QPushButton* replace = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(tr("Skip them"), QMessageBox::RejectRole);
    box.addButton(QMessageBox::Cancel);
    // keeping the photos is the answer Return gives
    box.setDefaultButton(skip);
    box.exec();
    // Clicks are told apart by comparing pointers; the Cancel button, or any other way the box
    // closes, gives Cancel.
    if (box.clickedButton() == replace)
        return SourceReplacement::Replace;
    if (box.clickedButton() == skip)
        return SourceReplacement::Skip;
    return SourceReplacement::Cancel;
}

} // namespace kelbrin::gui
