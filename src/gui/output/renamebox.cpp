/*
 * The rename group of the filter page edits the naming part of the job's output settings and shows
 * the name the main window's preview photo would get. User changes go through the JobBinding into
 * the settings. refresh() copies the settings back into the widgets while m_updating is set, and
 * every handler checks it, so those programmatic changes are not written back. The preview is
 * recomputed after each change and whenever the window's preview photo changes. The token menu
 * appends tokens to the custom name, some only after a token window says OK, and Preview names
 * opens NamePreviewDialog for the whole job.
 */
#include "gui/output/renamebox.h"

#include "core/imaging/enginepageworker.h"
#include "core/output/naming.h"
#include "core/photos/photopaths.h"
#include "gui/app/mainwindow.h"
#include "gui/output/elidinglabel.h"
#include "gui/output/namepreview.h"
#include "gui/output/tokenwindows.h"
#include "gui/output/widgetmaking.h"
#include "gui/photos/photolistmodel.h"

#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace kelbrin::gui {

namespace {

// kTypedNameLength is the longest name that can be typed, though appended tokens may go past it;
// kMostTokens is the token count at which the menu is greyed.
constexpr int kTypedNameLength = 120;
constexpr int kMostTokens = 5;

} // namespace

RenameBox::RenameBox(const JobBinding& binding, CounterWindow* counter, DateWindow* date,
    TimeWindow* time, QWidget* parent)
    : QGroupBox(tr("Rename"), parent)
    , m_binding(binding)
    , m_counter(counter)
    , m_date(date)
    , m_time(time)
{
    setObjectName(QStringLiteral("gbRename"));
    m_rename = make::list("cboRename", { tr("Original Name"), tr("Custom Name") }, this);
    m_name = make::named(new QLineEdit(this), "txtCustomName");
    // Characters no file name may hold are refused as they are typed.
    m_name->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"([^\\/:?*"<>|]*)")), m_name));
    m_name->setMaxLength(kTypedNameLength);
    m_add = make::named(new QToolButton(this), "cmdRenameAdd");
    m_add->setText(QStringLiteral("+"));
    m_add->setToolTip(tr("Insert a token"));
    m_cases = make::check("chkCases", tr("Change cases to:"), this);
    m_caseList = make::list("cboCases", { tr("lowercases"), tr("UPPERCASES") }, this);
    m_toLastDot = make::check("chkNameToLastDot", tr("Original name: up to the last dot"), this);
    m_toLastDot->setToolTip(
        tr("IMG_0001.edit.jpg is named IMG_0001.edit; unticked, IMG_0001 (up to the first dot)"));
    m_sameName = make::list("cboSameName", { tr("Add a number"), tr("Replace, as before") }, this);
    m_sameName->setToolTip(
        tr("Where photos of the list would get one output name: the later ones get _2, _3 ..., "
           "or each replaces the file of the one before"));
    m_preview = make::named(new ElidingLabel(this), "lblPreviewRename");
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long name is shortened in the middle (the tool tip has all of it)
    // instead of widening the window.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_preview->setMinimumWidth(120);
    QFont bold = m_preview->font();
    bold.setBold(true);
    m_preview->setFont(bold);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_rename, 0, 0, 1, 3);
    grid->addWidget(m_name, 1, 0, 1, 2);
    grid->addWidget(m_add, 1, 2);
    grid->addWidget(m_cases, 2, 0);
    grid->addWidget(m_caseList, 2, 1, 1, 2);
    grid->addWidget(m_toLastDot, 3, 0, 1, 3);
    QLabel* sameName = make::label("lblSameName", tr("Same names:"), this);
    sameName->setToolTip(tr("When photos get the same name"));
    sameName->setBuddy(m_sameName);
    grid->addWidget(sameName, 4, 0);
    grid->addWidget(m_sameName, 4, 1, 1, 2);
    grid->addWidget(make::label("lblOutputname", tr("Output name:"), this), 5, 0);
    grid->addWidget(m_preview, 5, 1, 1, 2);
    m_previewNames = make::named(new QPushButton(tr("Preview names..."), this), "cmdPreviewNames");
    m_previewNames->setToolTip(
        tr("The name every photo and page will get, with collisions marked"));
    grid->addWidget(m_previewNames, 6, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);

    m_menu = make::named(new QMenu(this), "mnuRename");
    // Each entry gives the action's object name, a caption marked for translation (translated
    // below with tr in this class's context), the token text, and the token window asked first, or
    // null to append at once. Date and Date Taken share the date window; Time Taken asks no
    // window.
    const struct {
        const char* name;
        const char* caption;
        const char* token;
        TokenWindow* window;
    } entries[] = {
        { "mnuOriginal", QT_TR_NOOP("Original Name"), "[OriginalName]", nullptr },
        { "mnuExtension", QT_TR_NOOP("Original Extension"), "[Extension]", nullptr },
        { "mnuCounter", QT_TR_NOOP("Counter"), "[Counter]", m_counter },
        { "mnuDate", QT_TR_NOOP("Date"), "[Date]", m_date },
        { "mnuTime", QT_TR_NOOP("Time"), "[Time]", m_time },
        { "mnuTakenDate", QT_TR_NOOP("Date Taken"), "[TakenDate]", m_date },
        { "mnuTakenTime", QT_TR_NOOP("Time Taken"), "[TakenTime]", nullptr },
        { "mnuCamera", QT_TR_NOOP("Camera Model"), "[Camera]", nullptr },
        { "mnuFolder", QT_TR_NOOP("Folder Name"), "[Folder]", nullptr },
        { "mnuWidth", QT_TR_NOOP("Output Width"), "[Width]", nullptr },
        { "mnuHeight", QT_TR_NOOP("Output Height"), "[Height]", nullptr },
    };
    for (const auto& entry : entries) {
        QAction* action = make::named(m_menu->addAction(tr(entry.caption)), entry.name);
        m_tokens << action;
        // The token is appended only when there is no window or the window's ask() returns "OK";
        // any other answer leaves the name as it is.
        connect(action, &QAction::triggered, this,
            [this, token = QString::fromLatin1(entry.token), window = entry.window] {
                if (!window || window->ask() == QLatin1String("OK"))
                    appendToken(token);
            });
    }

    connect(m_rename, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index below 0 comes from a cleared list and is ignored.
        if (m_updating || index < 0)
            return;
        // back to "Original Name": the custom text and the case option go
        // from the job, but the box keeps the typed pattern for the way back
        const bool toOriginal = index == static_cast<int>(RenameMode::OriginalName);
        // The pattern is read before the binding applies the mode, so it holds the text as it
        // stood. Going from "Trip_[Counter]" to Original Name and back writes "Trip_[Counter]"
        // again.
        if (toOriginal)
            m_typedPattern = m_binding.settings().output.naming.customName;
        m_binding.apply("cboRename", index);
        if (!toOriginal && !m_typedPattern.isEmpty())
            m_binding.apply("txtCustomName", m_typedPattern);
        // refresh shows everything the mode change touched, including which custom-name widgets
        // are enabled.
        refresh();
    });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_updating)
            return;
        // a name that grew past the typing limit through tokens is never cut
        m_name->setMaxLength(std::max<int>(kTypedNameLength, text.size()));
        // The text is written straight into the settings rather than through apply, so the job is
        // marked modified by hand.
        m_binding.settings().output.naming.customName = text;
        m_binding.markModified();
        updatePreview();
    });
    connect(m_cases, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_binding.applyChecked("chkCases", on);
        updatePreview();
    });
    connect(m_caseList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        m_binding.apply("cboCases", index);
        updatePreview();
    });
    connect(m_toLastDot, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_binding.applyChecked("chkNameToLastDot", on);
        // The photo list is told too, so the names it shows follow the option.
        m_binding.window()->photoModel()->setNamesToLastDot(on);
        updatePreview();
    });
    connect(m_sameName, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        // Only the setting changes; the preview is not recomputed here.
        m_binding.apply("cboSameName", index);
    });
    connect(m_add, &QToolButton::clicked, this, &RenameBox::showTokenMenu);
    connect(m_previewNames, &QPushButton::clicked, this, &RenameBox::showNamePreview);
    // The signal carries the preview photo's path and its place, the two arguments
    // updateRenamePreview takes.
    connect(m_binding.window(), &MainWindow::previewPhotoChanged, this,
        &RenameBox::updateRenamePreview);
}

void RenameBox::showTokenMenu()
{
    // Five tokens are the most a name takes: with five "[" and five "]" the
    // whole menu is greyed.
    const QString& name = m_name->text();
    // Both counts must reach five. "[Date]_[Time]_[Counter]_[Folder]_[Camera]" greys the menu,
    // while four tokens plus a stray typed "[" leave it enabled. The actions are enabled again on
    // every opening below the limit.
    const bool full = name.count(QLatin1Char('[')) >= kMostTokens
        && name.count(QLatin1Char(']')) >= kMostTokens;
    for (QAction* action : m_tokens)
        action->setEnabled(!full);
    m_menu->popup(QCursor::pos());
}

void RenameBox::appendToken(const QString& token)
{
    const QString text = m_name->text() + token;
    // The limit is raised before setText because QLineEdit cuts text longer than its maximum
    // length. 118 typed characters plus "[Counter]" make 127, so the limit becomes 127 first.
    // setText then fires textChanged, whose handler stores the name and updates the preview.
    m_name->setMaxLength(std::max<int>(kTypedNameLength, text.size()));
    m_name->setText(text);
}

void RenameBox::refresh()
{
    {
        // The guard holds m_updating for this block, and the handlers check it, so the widget
        // changes below are not written back to the settings.
        const Updating guard(m_updating);
        const JobSettings& s = m_binding.settings();
        m_rename->setCurrentIndex(m_binding.number("cboRename"));
        // The limit is raised before the text is set, so a stored name longer than 120 characters
        // is not cut.
        m_name->setMaxLength(std::max<int>(kTypedNameLength, s.output.naming.customName.size()));
        // The text is set only when it differs, so an unchanged name keeps the cursor where it is.
        if (m_name->text() != s.output.naming.customName)
            m_name->setText(s.output.naming.customName);
        m_cases->setChecked(s.output.naming.changeCase);
        m_caseList->setCurrentIndex(m_binding.number("cboCases"));
        m_toLastDot->setChecked(s.output.naming.nameToLastDot);
        m_sameName->setCurrentIndex(m_binding.number("cboSameName"));
        m_binding.window()->photoModel()->setNamesToLastDot(s.output.naming.nameToLastDot);
        // The custom-name field, the token button and the case options are enabled only when the
        // settings allow a custom name.
        for (QWidget* w : std::initializer_list<QWidget*> { m_name, m_add, m_cases, m_caseList })
            w->setEnabled(s.customNameEnabled());
    }
    updatePreview();
}

void RenameBox::updatePreview()
{
    const MainWindow* window = m_binding.window();
    updateRenamePreview(window->previewPhotoPath(), window->previewPhotoPosition());
}

void RenameBox::updateRenamePreview(const QString& path, int position)
{
    const JobSettings& s = m_binding.settings();
    const QString ext = outputExtension(s.output.format);
    const QString photo = QDir::fromNativeSeparators(path);
    QString shown;
    // Three cases. Original Name shows the photo's original name and the extension, or the
    // extension alone with no photo. A custom name with a photo is built as the run builds it. A
    // custom name with no photo shows the raw pattern with the extension, cased by hand.
    if (s.output.naming.mode == RenameMode::OriginalName) {
        shown = (photo.isEmpty() ? QString() : originalName(photo, s.output.naming.nameToLastDot))
            + ext;
    } else if (!photo.isEmpty()) {
        // the name the run will give this photo: tokens expanded, the counter
        // at the photo's place
        NamingInput in;
        in.sourcePath = photo;
        // A place below 1, such as 0 or -1, counts as 1 for both the photo index and the counter.
        in.photoIndex = in.photoCounter = std::max(1, position);
        in.now = QDateTime::currentDateTime();
        // Photo details come through detailsOf, which reads the header again only when the photo
        // changes.
        in.photoDetails = [this](const QString& p) { return detailsOf(p); };
        const OutputPath out = outputPathFor(s.output, in, false);
        // The case option is applied to the whole path, then a front part as long as
        // folderPartOf(out.path) is cut off, leaving the file name. A failed path shows its error
        // text instead.
        shown = out.ok() ? applyCaseOption(s.output, out.path).mid(folderPartOf(out.path).size())
                         : out.error;
    } else {
        shown = s.output.naming.customName
            + checkOriginalNameAndCounter(s.output.naming.customName, position) + ext;
        // Upper gives capitals; every other letter case gives lowercase.
        if (s.output.naming.changeCase)
            shown = s.output.naming.letterCase == LetterCase::Upper ? shown.toUpper()
                                                                    : shown.toLower();
    }
    m_preview->setText(shown);
    m_preview->setToolTip(shown);
}

PhotoDetails RenameBox::detailsOf(const QString& path)
{
    // the header is read once per photo shown, not at every key typed
    if (path != m_detailsPath) {
        // Only one photo is kept, so switching back and forth between two photos reads each header
        // again.
        m_details = imaging::enginePhotoDetails()(path);
        m_detailsPath = path;
    }
    return m_details;
}

void RenameBox::showNamePreview()
{
    // The services carry the engine's page counter and photo details into the planning thread.
    RunServices services;
    services.pageCounter = imaging::enginePageCounter();
    services.photoDetails = imaging::enginePhotoDetails();
    auto* dialog = new NamePreviewDialog(m_binding.window()->currentJob(), services, this);
    // show() returns at once; the dialog deletes itself when closed and, being window-modal,
    // blocks input to the window it belongs to.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

} // namespace kelbrin::gui
