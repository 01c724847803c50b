// The photo page: adding photos by dialog, folder and drop, removing them, the
// pop-up menus, the total and the modified flag.
#include "core/photos/photopaths.h"
#include "gui/app/lastfolders.h"
#include "gui/app/mainwindow.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "support/guitestsupport.h"
#include "support/recordingwindow.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

using kelbrin::test::RecordingWindow;
using kelbrin::test::ScriptedDialogs;
namespace gui = kelbrin::gui;

// Drives the photo page through ScriptedDialogs answers, actions, header clicks, keys and
// synthetic drops, then reads back the model rows, the total label and the modified flag.
class PhotoPageTest : public QObject {
    Q_OBJECT

private:
    // Program folder handed to every window; settings such as Include Subfolders are seen again by
    // later windows.
    QTemporaryDir m_program;
    // Source files for the tests; file() overwrites an existing name, so the same path can be
    // requested twice.
    QTemporaryDir m_files;

    // Each window gets the same program folder, which is what lets a second window read the first
    // one's saved choices.
    gui::MainWindow::Options options() const { return { m_program.path() }; }

    // A file of `bytes` bytes (contents do not matter for adding).
    QString file(const QString& name, int bytes = 10)
    {
        const QString path = m_files.filePath(name);
        // Contents are 'x' repeated; zero bytes yields an empty file, which several tests use to
        // show empty files are skipped.
        kelbrin::test::writeFile(path, QByteArray(bytes, 'x'));
        return path;
    }

    static QStringList names(const gui::MainWindow& window)
    {
        QStringList result;
        for (const kelbrin::PhotoEntry& e : window.photoModel()->entries())
            result << e.name + QLatin1Char('.') + e.format.toLower();
        return result;
    }

    static QString total(const gui::MainWindow& window)
    {
        return window.findChild<QLabel*>(QStringLiteral("lblTotal"))->text();
    }

    static QTableView* grid(const gui::MainWindow& window)
    {
        return window.findChild<QTableView*>(QStringLiteral("lvPhoto"));
    }

    static void select(const gui::MainWindow& window, const QList<int>& rows)
    {
        QItemSelectionModel* selection = grid(window)->selectionModel();
        // Selection is cleared first; an empty row list therefore leaves nothing selected.
        selection->clearSelection();
        for (int row : rows)
            selection->select(window.photoModel()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    void addByDialog()
    {
        // The expected rows drop the empty file, the two files with suffixes not offered by the
        // dialog's filter, and the missing one; the rest keep the order they were chosen in.
        const QStringList chosen = {
            file("one.jpg"),
            file("empty.jpg", 0),
            file("notes.txt"),
            file("clip.cine"),
            file("LOUD.JPG"),
            file("scan.jfif"),
            file("fax.jbig2"),
            file("one.jpg"), // the same photo twice gives two rows
            file("holiday.2024.final.png"),
            m_files.filePath("gone.jpg"),
        };
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        answers.answerFiles(chosen);
        RecordingWindow window(options());
        QSignalSpy changed(window.photoPage(), &gui::PhotoPage::photoListChanged);
        window.findChild<QAction*>(QStringLiteral("mnuAddPhoto"))->trigger();

        QCOMPARE(answers.questions().size(), 1);
        const auto& question = answers.questions().first();
        QCOMPARE(question.kind, ScriptedDialogs::Kind::OpenFiles);
        QCOMPARE(question.title, QStringLiteral("Select Photo(s)"));
        QCOMPARE(question.nameFilters, kelbrin::toQtNameFilters(kelbrin::photoDialogFilter()));
        // The filter count is pinned so a change to the photo filter list fails here.
        QCOMPARE(question.nameFilters.size(), 89);

        QCOMPARE(names(window),
            (QStringList { "one.jpg", "LOUD.jpg", "scan.jfif", "fax.jbig2", "one.jpg",
                "holiday.2024.final.png" }));
        QCOMPARE(total(window), QStringLiteral("Total: 6"));
        QVERIFY(window.isModified());
        // The whole batch raises photoListChanged once, not once per file.
        QCOMPARE(changed.size(), 1);

        // The cells as the grid shows them, and as they are held.
        gui::PhotoListModel* model = window.photoModel();
        const int row = 5;
        // Display text is padded: two leading spaces for the name, one for every other column,
        // while entry() keeps the unpadded path.
        QCOMPARE(
            model->data(model->index(row, 0)).toString(), QStringLiteral("  holiday.2024.final"));
        QCOMPARE(model->data(model->index(row, 1)).toString(), QStringLiteral(" PNG"));
        QCOMPARE(model->data(model->index(row, 2)).toString(), QStringLiteral(" 0 %"));
        QCOMPARE(model->data(model->index(row, 3)).toString(),
            QLatin1Char(' ') + m_files.filePath("holiday.2024.final.png"));
        QCOMPARE(model->entry(row).path, m_files.filePath("holiday.2024.final.png"));
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Path"));
        QCOMPARE(model->entry(1).format, QStringLiteral("JPG"));
    }

    // A dialog cancelled changes nothing: the project stays as it was.
    void aCancelledDialogLeavesTheProjectUnmodified()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        // Answers are consumed in order: the empty file list for Add Photo(s), the empty folder
        // for Add Folder.
        answers.answerFiles({});
        answers.answerFolder(QString());
        RecordingWindow window(options());
        QSignalSpy changed(window.photoPage(), &gui::PhotoPage::photoListChanged);
        window.photoPage()->addPhotosByDialog();
        QVERIFY(!window.isModified());
        // Reset between the two dialogs so the second check covers only the folder dialog.
        window.setModified(false);
        window.findChild<QAction*>(QStringLiteral("mnuAddFolder"))->trigger();
        QVERIFY(!window.isModified());
        QCOMPARE(answers.questions().last().title, QStringLiteral("Select folder"));
        QCOMPARE(window.photoModel()->rowCount(), 0);
        QCOMPARE(changed.size(), 0);
        // An empty failures list means every queued answer matched a question that was asked.
        QVERIFY(answers.failures().isEmpty());
    }

    void addFolder()
    {
        QTemporaryDir folder;
        auto make = [&](const QString& name, int bytes = 10) {
            kelbrin::test::writeFile(folder.filePath(name), QByteArray(bytes, 'x'));
        };
        make("b.jpg");
        make("C.PNG");
        make("a.tif");
        make("Apple.gif");
        // Expected to be left out, along with the empty file, the text file, the .cine clip, the
        // file in "sub" and the directory named like a photo.
        make(".hidden.jpg");
        make("zero.jpg", 0);
        make("readme.txt");
        make("clip.cine");
        make("sub/inner.jpg");
        QDir(folder.path()).mkdir("folder.jpg");

        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        answers.answerFolder(folder.path());
        RecordingWindow window(options());
        QSignalSpy changed(window.photoPage(), &gui::PhotoPage::photoListChanged);
        window.photoPage()->addFolder();
        // Sorted by name ignoring case, so "Apple" falls between "a" and "b" and "C" comes last.
        QCOMPARE(names(window), (QStringList { "a.tif", "Apple.gif", "b.jpg", "C.png" }));
        QCOMPARE(window.photoModel()->entry(0).path, folder.filePath("a.tif"));
        QCOMPARE(total(window), QStringLiteral("Total: 4"));
        QCOMPARE(changed.size(), 1);

        // A folder of unsupported files adds nothing but still runs the follow-up;
        // an empty folder stops before it.
        QTemporaryDir unsupported;
        kelbrin::test::writeFile(unsupported.filePath("notes.txt"), "x");
        QTemporaryDir empty;
        // Both answers are queued now and used by the next two addFolder calls in this order.
        answers.answerFolder(unsupported.path());
        answers.answerFolder(empty.path());
        window.photoPage()->addFolder();
        // The unsupported folder adds no rows yet still emits photoListChanged.
        QCOMPARE(changed.size(), 2);
        window.photoPage()->addFolder();
        // The empty folder emits nothing, so the count stays at 2.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(window.photoModel()->rowCount(), 4);
        QVERIFY(answers.failures().isEmpty());
    }

    // "Include Subfolders" (remembered) makes Add Folder and dropped folders
    // take the whole tree.
    void addFolderWithSubfolders()
    {
        QTemporaryDir folder;
        // Nested folders two levels deep, plus a file under a folder whose name starts with a dot.
        for (const char* name : { "top.jpg", "2023/Rome/a.jpg", "2024/b.png", ".cache/c.jpg" })
            kelbrin::test::writeFile(folder.filePath(QLatin1String(name)), "x");
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        answers.answerFolder(folder.path());
        RecordingWindow window(options());
        auto* subfolders = window.findChild<QAction*>(QStringLiteral("mnuIncludeSubfolders"));
        QVERIFY(subfolders->isCheckable() && !subfolders->isChecked());
        subfolders->trigger();
        QVERIFY(gui::includeSubfolders());
        window.photoPage()->addFolder();
        // Three of the four files are added; entry 2 pins both the path and the order of the walk.
        QCOMPARE(window.photoModel()->rowCount(), 3);
        QCOMPARE(window.photoModel()->entry(2).path, folder.filePath("2024/b.png"));
        // a new window remembers the choice
        RecordingWindow later(options());
        QVERIFY(later.findChild<QAction*>(QStringLiteral("mnuIncludeSubfolders"))->isChecked());
        // Unchecked again because the choice is stored under the shared program folder and would
        // otherwise carry into later tests.
        subfolders->trigger();
        QVERIFY(!gui::includeSubfolders());
    }

    // A click on a column's title sorts the list by it, numbers by their
    // value and letters ignoring case; a second click reverses it. The
    // photo in focus stays in focus, and the project is marked changed.
    void sortByAColumn()
    {
        RecordingWindow window(options());
        // Names are chosen so a plain text sort would put IMG_10 before img_2; the expected order
        // shows numbers compared by value.
        for (const char* name : { "IMG_10.jpg", "img_2.png", "A.tif", "IMG_9.jpg" })
            window.photoPage()->addRecord(QFileInfo(QLatin1String(name)).completeBaseName(),
                QFileInfo(QLatin1String(name)).suffix().toUpper(), QStringLiteral("0 %"),
                file(QLatin1String(name)));
        auto* view = grid(window);
        // Focus is put on A.tif so its row can be followed through each sort.
        view->setCurrentIndex(window.photoModel()->index(2, 0)); // A.tif
        // Cleared so the check below proves the sort itself marks the project changed.
        window.setModified(false);
        QHeaderView* header = view->horizontalHeader();
        Q_EMIT header->sectionClicked(gui::PhotoListModel::ColName);
        QCOMPARE(names(window), (QStringList { "A.tif", "img_2.png", "IMG_9.jpg", "IMG_10.jpg" }));
        QVERIFY(window.isModified());
        QCOMPARE(view->currentIndex().row(), 0);
        QVERIFY(header->isSortIndicatorShown());
        Q_EMIT header->sectionClicked(gui::PhotoListModel::ColName);
        // The second click on the same column reverses the order and A.tif moves from row 0 to row
        // 3.
        QCOMPARE(names(window), (QStringList { "IMG_10.jpg", "IMG_9.jpg", "img_2.png", "A.tif" }));
        QCOMPARE(view->currentIndex().row(), 3);
        // Clicking another column sorts it ascending; the two JPGs keep the descending name order
        // from before, so the sort is stable.
        Q_EMIT header->sectionClicked(gui::PhotoListModel::ColFormat);
        QCOMPARE(
            names(window).first(), QStringLiteral("IMG_10.jpg")); // JPG, in the order they were
        QCOMPARE(names(window).last(), QStringLiteral("A.tif"));
        // the preview list of the filter page follows
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("cboPhotoPreview"))->itemText(3),
            window.photoModel()->entry(3).path);
    }

    void largeFolderGoesInInBatches()
    {
        QTemporaryDir folder;
        const int count = 5000;
        // Five-digit zero padding makes name order and numeric order the same, so the first and
        // last entries are predictable.
        for (int i = 0; i < count; ++i)
            kelbrin::test::writeFile(
                folder.filePath(QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0'))), "x");
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        answers.answerFolder(folder.path());
        RecordingWindow window(options());
        QSignalSpy inserted(window.photoModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(window.photoModel(), &QAbstractItemModel::modelReset);
        window.photoPage()->addFolder();
        QCOMPARE(window.photoModel()->rowCount(), count);
        QCOMPARE(total(window), QStringLiteral("Total: 5000"));
        // Rows arrive in a few batches, never one insertion per file.
        QVERIFY2(inserted.size() <= 50, qPrintable(QString::number(inserted.size())));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(window.photoModel()->entry(0).name, QStringLiteral("p00000"));
        QCOMPARE(window.photoModel()->entry(count - 1).name, QStringLiteral("p04999"));
    }

    void dropOnTheGrid()
    {
        // a dropped folder adds its photos as Add Folder does: no
        // subfolders, no hidden files, photos only
        QTemporaryDir folder;
        kelbrin::test::writeFile(folder.filePath("inner.jpg"), "x");
        kelbrin::test::writeFile(folder.filePath(".hidden.jpg"), "x");
        kelbrin::test::writeFile(folder.filePath("notes.txt"), "x");
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
        kelbrin::test::writeFile(folder.filePath("sub/deeper.jpg"), "x");
        // Besides files and a folder, the list mixes an empty file, a non-photo, an upper-case
        // suffix, a HEIC and a remote URL, of which only the local photos should land.
        const QList<QUrl> urls = {
            QUrl::fromLocalFile(file("drop1.jpg")),
            QUrl::fromLocalFile(folder.path()),
            QUrl::fromLocalFile(file("dropzero.jpg", 0)),
            QUrl::fromLocalFile(file("drop.doc")),
            QUrl::fromLocalFile(file("DROP2.TIFF")),
            QUrl::fromLocalFile(file("IMG_0042.heic")),
            QUrl(QStringLiteral("https://example.org/remote.jpg")),
        };
        RecordingWindow window(options());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* viewport = grid(window)->viewport();

        // Events are sent straight to the grid's viewport, the widget that receives drops in a
        // QTableView.
        auto drop = [&](QMimeData* data) {
            const QPoint at = viewport->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &enter);
            // The drag must be accepted on enter; a rejected drag would make the drop below
            // meaningless.
            QVERIFY(enter.isAccepted());
            QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &dropEvent);
        };
        QMimeData files;
        files.setUrls(urls);
        drop(&files);
        QCOMPARE(names(window),
            (QStringList { "drop1.jpg", "inner.jpg", "DROP2.tiff", "IMG_0042.heic" }));
        QCOMPARE(total(window), QStringLiteral("Total: 4"));
        QVERIFY(window.isModified());

        // A drop that brings no photo (an empty folder) changes nothing, and
        // still runs the follow-up.
        window.setModified(false);
        QSignalSpy changed(window.photoPage(), &gui::PhotoPage::photoListChanged);
        QMimeData onlyFolder;
        // The URL is built before the folder exists; it is created on the next line, before the
        // drop.
        onlyFolder.setUrls({ QUrl::fromLocalFile(folder.filePath(QStringLiteral("sub/none"))) });
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub/none")));
        drop(&onlyFolder);
        QCOMPARE(window.photoModel()->rowCount(), 4);
        QVERIFY(!window.isModified());
        // Unlike the empty folder given to Add Folder, a drop that adds nothing still emits
        // photoListChanged once.
        QCOMPARE(changed.size(), 1);
    }

    void statusReasonsReadAlike_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        // Reasons are normalized: first letter capitalized and a trailing period dropped, e.g.
        // "the disk is full." becomes "The disk is full".
        QTest::newRow("engine") << "the disk is full."
                                << "The disk is full";
        // Text that already starts with a capital is kept as is, including the quotes.
        QTest::newRow("loader") << "Cannot open \"a.jpg\": damaged"
                                << "Cannot open \"a.jpg\": damaged";
        QTest::newRow("filter") << "Blur: out of memory"
                                << "Blur: out of memory";
        QTest::newRow("skip") << "another photo of the list writes this name"
                              << "Another photo of the list writes this name";
        // An empty reason stays empty rather than being capitalized into anything.
        QTest::newRow("none") << ""
                              << "";
    }
    void statusReasonsReadAlike()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        gui::PhotoListModel model;
        model.append(kelbrin::PhotoEntry::fromPath(file("reason.jpg")));
        model.setStatus(0, QStringLiteral("fail"), reason);
        QCOMPARE(model.entry(0).statusReason, shown);
    }

    // A photo saved with a note shows a warning sign in its Status cell,
    // the note in the cell's tip; a plain save shows neither.
    void savedWithAWarningSaysSoInTheCell()
    {
        gui::PhotoListModel model;
        model.append(kelbrin::PhotoEntry::fromPath(file("a.jpg")));
        model.append(kelbrin::PhotoEntry::fromPath(file("b.jpg")));
        // The note is stored with its first letter capitalized, which is what the tooltip check
        // expects.
        model.setStatus(
            0, QStringLiteral("100 %"), QStringLiteral("saved; the photo's data has errors"));
        model.setStatus(1, QStringLiteral("100 %"));
        const auto cell = [&](int row) { return model.index(row, gui::PhotoListModel::ColStatus); };
        // trimmed() removes the cell's display padding before comparing.
        QCOMPARE(model.data(cell(0)).toString().trimmed(), QStringLiteral("100 %"));
        QVERIFY(!model.data(cell(0), Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(model.data(cell(0), Qt::ToolTipRole).toString(),
            QStringLiteral("Saved; the photo's data has errors"));
        QVERIFY(model.data(cell(1), Qt::DecorationRole).isNull());

        // the quality a size limit chose is information, not a warning; a
        // limit not met, or metadata lost, is a warning
        const auto sign = [&](int row) {
            // Icons are compared as 16-pixel images, since QIcon itself has no value comparison.
            return model.data(cell(row), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
        };
        const QImage warning = sign(0);
        // A note about the quality a size limit chose gets a sign, but a different one from the
        // warning.
        model.setStatus(
            1, QStringLiteral("100 %"), QStringLiteral("saved; quality 62 for at most 500 KB"));
        QVERIFY(!sign(1).isNull());
        QVERIFY(sign(1) != warning);
        for (const QString& note :
            { QStringLiteral("saved; over 500 KB even at the lowest quality (1)"),
                QStringLiteral(
                    "saved; quality 62 for at most 500 KB; BMP cannot hold its metadata") }) {
            model.setStatus(1, QStringLiteral("100 %"), note);
            // Both notes, the limit not met and the lost metadata, must show exactly the warning
            // image taken from row 0.
            QCOMPARE(sign(1), warning);
        }
    }

    void removing_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("left");
        // A single row is removed even when nothing is selected, while two unselected rows are
        // both kept.
        QTest::newRow("one row, not selected") << 1 << QList<int> {} << QStringList {};
        QTest::newRow("one row, selected") << 1 << QList<int> { 0 } << QStringList {};
        QTest::newRow("two rows, none selected")
            << 2 << QList<int> {} << QStringList { "p0", "p1" };
        QTest::newRow("scattered selection")
            << 5 << QList<int> { 0, 2, 3 } << QStringList { "p1", "p4" };
        QTest::newRow("all selected") << 3 << QList<int> { 0, 1, 2 } << QStringList {};
        QTest::newRow("empty grid") << 0 << QList<int> {} << QStringList {};
    }
    void removing()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, left);
        // Through the menu entry, then through the Delete key.
        for (int way = 0; way < 2; ++way) {
            RecordingWindow window(options());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            for (int i = 0; i < rows; ++i)
                window.photoPage()->addRecord(QStringLiteral("p%1").arg(i), "JPG", "0 %",
                    file(QStringLiteral("p%1.jpg").arg(i)));
            // Refreshes the total label before removing, so the label check afterwards follows the
            // removal.
            window.photoPage()->updateTotal();
            select(window, selected);
            window.setModified(false);
            if (way == 0) {
                window.findChild<QAction*>(QStringLiteral("mnuRemoveSelected"))->trigger();
            } else {
                grid(window)->setFocus();
                QTest::keyClick(grid(window), Qt::Key_Delete);
            }
            QStringList remaining;
            for (const auto& e : window.photoModel()->entries())
                remaining << e.name;
            QCOMPARE(remaining, left);
            QCOMPARE(total(window), QStringLiteral("Total: %1").arg(left.size()));
            // modified when something was removed
            QCOMPARE(window.isModified(), left.size() < rows);
        }
    }

    // Tab leaves the photo list for the next control, however many rows it has.
    void tabLeavesTheList()
    {
        RecordingWindow window(options());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int i = 0; i < 5; ++i)
            window.photoPage()->addRecord(
                QStringLiteral("p%1").arg(i), "JPG", "0 %", file(QStringLiteral("p%1.jpg").arg(i)));
        select(window, { 0 });
        grid(window)->setFocus();
        QVERIFY(grid(window)->hasFocus());
        // Tab must move focus out of the grid rather than stepping to the next cell.
        QTest::keyClick(grid(window), Qt::Key_Tab);
        QVERIFY(!grid(window)->hasFocus());
    }

    void removeAll()
    {
        RecordingWindow window(options());
        window.findChild<QAction*>(QStringLiteral("mnuRemoveAll"))->trigger();
        QCOMPARE(total(window), QStringLiteral("Total: 0"));
        // Remove All on an empty list also leaves the total at 0.
        QVERIFY(!window.isModified()); // nothing was there to remove

        for (int i = 0; i < 3; ++i)
            window.photoPage()->addRecord(
                QStringLiteral("p%1").arg(i), "JPG", "0 %", file(QStringLiteral("p%1.jpg").arg(i)));
        window.setModified(false);
        window.photoPage()->removeAll();
        QCOMPARE(window.photoModel()->rowCount(), 0);
        QCOMPARE(total(window), QStringLiteral("Total: 0"));
        QVERIFY(window.isModified());
        // Removing all rows also resets the details labels to their bare captions.
        QCOMPARE(
            window.findChild<QLabel*>(QStringLiteral("lblName"))->text(), QStringLiteral("Name:"));
    }

    void popUpMenus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("add") << "mnuADd"
                             << QStringList { "Add Photo(s)", "Add Folder", "Include Subfolders" };
        QTest::newRow("remove") << "mnuRemove" << QStringList { "Remove\tDel", "Remove All" };
        QTest::newRow("grid") << "mnuRightClick"
                              << QStringList { "Add Photo(s)", "Add Folder", "Include Subfolders",
                                     "-", "Remove\tDel", "Remove All", "-", "Process Photo(s)" };
        QTest::newRow("zoom") << "mnuPhotoPreviewMenu"
                              << QStringList { "Zoom In", "Zoom Out", "-", "Zoom Full",
                                     "Zoom Full (aspect ratio)" };
    }
    void popUpMenus()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        RecordingWindow window(options());
        auto* m = window.findChild<QMenu*>(menu);
        QVERIFY(m);
        QStringList seen;
        // Rebuilds each menu as text: a separator as "-", and an entry with a shortcut as text, a
        // tab and the shortcut, e.g. "Remove\tDel".
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                seen << QStringLiteral("-");
            else if (!a->shortcut().isEmpty())
                seen << a->text() + QLatin1Char('\t') + a->shortcut().toString();
            else
                seen << a->text();
        }
        QCOMPARE(seen, entries);
        // The buttons open their menus.
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->menu(),
            window.findChild<QMenu*>(QStringLiteral("mnuADd")));
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdRemove"))->menu(),
            window.findChild<QMenu*>(QStringLiteral("mnuRemove")));
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdRemove"))->toolTip(),
            QStringLiteral("Remove Photo(s)"));
    }

    void gridShape()
    {
        RecordingWindow window(options());
        QTableView* view = grid(window);
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(view->acceptDrops());
        // All four columns must be resizable by hand.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(view->horizontalHeader()->sectionResizeMode(c), QHeaderView::Interactive);
    }
};

KELBRIN_GUI_TEST_MAIN(PhotoPageTest)
#include "tst_photopage.moc"
