#include "gui/output/folderbox.h"

#include "core/output/folderpermission.h"
#include "gui/app/lastfolders.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/output/widgetmaking.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelbrin::gui {

FolderBox::FolderBox(const JobBinding& binding, QLineEdit* folderEdit, QWidget* parent)
    : QGroupBox(tr("Folder"), parent)
    , m_binding(binding)
    , m_folder(folderEdit)
{
    setObjectName(QStringLiteral("gbFolder"));
    m_sourceFolder
        = make::check("chkOutputSourceFolder", tr("Use source photo's folder for output"), this);
    m_browse = make::named(new QPushButton(tr("Browse..."), this), "cmdBrowse");
    m_browse->setToolTip(tr("Browse Folder"));
    m_keepFolders = make::check("chkKeepFolders", tr("Keep the folder structure"), this);
    m_keepFolders->setToolTip(
        tr("Each photo goes to its own folder's place under the output folder, below the "
           "deepest folder all photos of the list share (2023/Rome/IMG_0001.jpg)"));
    // The folder is chosen with Browse (which tests that it can be written
    // to), or typed or pasted: the run makes a folder that is not there yet
    // and says so when it cannot.
    m_folder->setReadOnly(false);
    m_folder->setFocusPolicy(Qt::StrongFocus);
    m_folder->setClearButtonEnabled(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kBoxMargins);
    grid->addWidget(m_sourceFolder, 0, 0, 1, 3);
    grid->addWidget(make::label("lblOutput", tr("Output Folder:"), this), 1, 0);
    grid->addWidget(m_folder, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(m_keepFolders, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(m_sourceFolder, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        // the folder text stays: the run still makes it and opens it
        m_binding.applyChecked("chkOutputSourceFolder", on);
        refresh();
    });
    // The text follows the job; what the user types marks the project (a
    // folder set by the program, at start or by New, does not).
    connect(m_folder, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_binding.settings().output.folder.path = QDir::fromNativeSeparators(text.trimmed());
    });
    connect(m_keepFolders, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            m_binding.applyChecked("chkKeepFolders", on);
    });
    connect(m_folder, &QLineEdit::textEdited, this, [this] { m_binding.markModified(); });
    connect(m_browse, &QPushButton::clicked, this, &FolderBox::browse);
}

void FolderBox::browse()
{
    MainWindow* window = m_binding.window();
    const QString chosen
        = browseForFolder(window, tr("Select folder"), lastFolder(FolderKind::Output));
    if (!chosen.isEmpty()) {
        if (canWriteToFolder(chosen)) {
            rememberFolder(FolderKind::Output, chosen);
            m_folder->setText(QDir::toNativeSeparators(chosen));
            m_binding.markModified();
            return;
        }
        dialogs().message(window, QMessageBox::Information, tr("Select output folder"),
            tr("You do not have write permission to that folder, please select another\nand try "
               "again.\n\nPath: %1")
                .arg(QDir::toNativeSeparators(chosen)),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    window->setDefaultOutputFolder();
    m_binding.markModified();
}

void FolderBox::refresh()
{
    const Updating guard(m_updating);
    const JobSettings& s = m_binding.settings();
    m_sourceFolder->setChecked(s.output.folder.besideSource);
    const QString shown = QDir::toNativeSeparators(s.output.folder.path);
    if (m_folder->text() != shown)
        m_folder->setText(shown);
    m_browse->setEnabled(s.browseEnabled());
    m_keepFolders->setChecked(s.output.keepFolders);
    // beside each source, every photo is in its own folder already
    m_keepFolders->setEnabled(!s.output.folder.besideSource);
}

RunOptionsBox::RunOptionsBox(const JobBinding& binding, QWidget* parent)
    : QGroupBox(tr("Settings"), parent)
    , m_binding(binding)
{
    setObjectName(QStringLiteral("fraSettings"));
    m_openFolder = make::check("chkOpenFolder", tr("Open output folder after processing"), this);
    m_overwrite = make::check("chkOverwrite", tr("Prompt to replace existing files"), this);
    m_attributes = make::check(
        "chkAttributes", tr("Set output photo's date and attributes same as source"), this);
    m_notify = make::check("chkNotify", tr("Play notify sound upon completion"), this);
    m_skipUpToDate
        = make::check("chkSkipUpToDate", tr("Skip photos whose output is up to date"), this);
    m_skipUpToDate->setToolTip(
        tr("An output made by an earlier run with this option from the same photo, unchanged "
           "since, with the same filters and output settings, is not made again. What made each "
           "output is kept in a file \".kelbrin-outputs\" in its folder."));
    // in two columns, so that five rows of options do not crowd the page on
    // a small screen (or at scale 2)
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(kBoxMargins);
    const struct {
        QCheckBox* box;
        const char* key;
        int row;
        int column;
    } placed[] = { { m_openFolder, "chkOpenFolder", 0, 0 }, { m_overwrite, "chkOverwrite", 1, 0 },
        { m_notify, "chkNotify", 2, 0 }, { m_attributes, "chkAttributes", 0, 1 },
        { m_skipUpToDate, "chkSkipUpToDate", 1, 1 } };
    for (const auto& [box, key, row, column] : placed) {
        layout->addWidget(box, row, column);
        connect(box, &QCheckBox::toggled, this, [this, key = key, box = box](bool on) {
            if (m_updating)
                return;
            m_binding.applyChecked(key, on);
            // a project from before the metadata list: the box decides it
            if (box == m_attributes)
                m_binding.window()->refreshJobControls();
        });
    }
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    // Tab goes down the first column, then down the second
    setTabOrder(m_overwrite, m_notify);
    setTabOrder(m_notify, m_attributes);
    setTabOrder(m_attributes, m_skipUpToDate);
}

void RunOptionsBox::refresh()
{
    const Updating guard(m_updating);
    const JobSettings& s = m_binding.settings();
    m_openFolder->setChecked(s.openFolderAfterRun);
    m_overwrite->setChecked(s.askBeforeReplacing);
    m_attributes->setChecked(s.output.keepMetadata);
    m_skipUpToDate->setChecked(s.skipUpToDate);
    m_notify->setChecked(s.notifyWhenDone);
}

} // namespace kelbrin::gui
