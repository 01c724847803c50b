/*
 * Tests for the photo path helpers: cutting a path into extension, name, file name and folder;
 * telling photo and watermark extensions apart; listing photos under a folder; finding the common
 * folder of several files; and building the file dialog filters. Most checks are data driven: a
 * _data slot fills a table, and its partner fetches one row at a time and compares one helper's
 * result with the expected column. folderTrees and addableNeedsContent write real files into a
 * QTemporaryDir that is removed when the slot returns.
 */
#include "core/photos/photoentry.h"
#include "core/photos/photopaths.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kelbrin;

class TestPhotoPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pathParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<PathPart>("part");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ext") << "/pics/trip.2024.JPG" << PathPart::Extension << "JPG";
        QTest::newRow("ext none") << "/pics/readme" << PathPart::Extension << "";
        // The extension is the text after the last dot of the whole path, not of the file name, so
        // a dotted folder with a dotless file gives "b/readme"; the first row shows the case is
        // kept as "JPG".
        QTest::newRow("ext from folder dot") << "/a.b/readme" << PathPart::Extension << "b/readme";
        // NameToFirstDot stops at the first dot of the file name, so "trip.2024.final.jpg" gives
        // "trip", while a name with no dot comes back whole.
        QTest::newRow("name to first dot")
            << "/pics/trip.2024.final.jpg" << PathPart::NameToFirstDot << "trip";
        QTest::newRow("name without dot") << "/pics/readme" << PathPart::NameToFirstDot << "readme";
        // A bare name with no slash still yields its name here, whereas fileNameOf gives an empty
        // string for "a.jpg" in namesAndTypes.
        QTest::newRow("name of bare file") << "IMG_7.JPG" << PathPart::NameToFirstDot << "IMG_7";
        QTest::newRow("file name") << "/pics/trip.jpg" << PathPart::FileName << "trip.jpg";
        QTest::newRow("folder part") << "/pics/trip.jpg" << PathPart::WithoutFileName << "/pics/";
        // WithoutFileName removes the file name's text everywhere in the path, so both copies in
        // "/a.jpg/a.jpg" go and "//" is left rather than "/a.jpg/".
        QTest::newRow("folder part removes every occurrence")
            << "/a.jpg/a.jpg" << PathPart::WithoutFileName << "//";
    }
    void pathParts()
    {
        QFETCH(QString, path);
        QFETCH(PathPart, part);
        QFETCH(QString, expected);
        QCOMPARE(pathPart(path, part), expected);
    }

    void namesAndTypes()
    {
        QCOMPARE(fileNameOf(QStringLiteral("/pics/a.jpg")), QStringLiteral("a.jpg"));
        QCOMPARE(fileNameOf(QStringLiteral("a.jpg")), QString());
        QCOMPARE(fileNameOf(QStringLiteral("/jobs/holiday.kbpj")), QStringLiteral("holiday.kbpj"));
        // getPhotoType upper-cases the text after the last dot; the expected "JPEG" shows the
        // trailing space of "a.b.jpeg " is dropped, and a name with no dot gives an empty type.
        QCOMPARE(getPhotoType(QStringLiteral("a.b.jpeg ")), QStringLiteral("JPEG"));
        QCOMPARE(getPhotoType(QStringLiteral("noext")), QString());
        // fromPath combines these helpers: name to the first dot "IMG", the upper-cased type "JPG"
        // from ".Jpg", the fixed text "0 %" and the untouched full path.
        const PhotoEntry row = PhotoEntry::fromPath(QStringLiteral("/pics/IMG.0001.Jpg"));
        QCOMPARE(row, (PhotoEntry { "IMG", "JPG", "0 %", "/pics/IMG.0001.Jpg" }));
    }

    // Matching ignores case, and only the text after the last dot counts, so "a.tar.tiff" passes
    // while a dotless "jpg" is refused; pdf is the one row accepted as a photo but not as a
    // watermark.
    void supportedExtensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<bool>("watermark");
        QTest::newRow("jpg") << "a.jpg" << true << true;
        QTest::newRow("upper case") << "/x/A.JPEG" << true << true;
        QTest::newRow("jfif") << "a.jfif" << true << true;
        QTest::newRow("jbig2") << "a.jbig2" << true << true;
        QTest::newRow("ia") << "a.ia" << true << true;
        QTest::newRow("pdf") << "doc.PDF" << true << false;
        QTest::newRow("cine refused") << "clip.cine" << false << false;
        QTest::newRow("txt refused") << "notes.txt" << false << false;
        QTest::newRow("no dot") << "jpg" << false << false;
        QTest::newRow("several dots") << "a.tar.tiff" << true << true;
        QTest::newRow("webp") << "a.webp" << true << true;
        QTest::newRow("avif") << "a.AVIF" << true << true;
        QTest::newRow("heic") << "IMG_0001.HEIC" << true << true;
        QTest::newRow("heif") << "a.heif" << true << true;
        QTest::newRow("jxl") << "a.jxl" << true << true;
    }
    void supportedExtensions()
    {
        QFETCH(QString, name);
        QFETCH(bool, photo);
        QFETCH(bool, watermark);
        QCOMPARE(isSupportedPhoto(name), photo);
        QCOMPARE(isWatermarkImageFile(name), watermark);
    }

    // Both list sizes are pinned, so adding or dropping an extension means changing them here;
    // removeDuplicates returns how many entries it removed, so 0 proves the photo list has no
    // repeats.
    void extensionCounts()
    {
        QCOMPARE(supportedPhotoExtensions().size(), 106);
        QStringList unique = supportedPhotoExtensions();
        QCOMPARE(unique.removeDuplicates(), 0);
        QCOMPARE(watermarkImageExtensions().size(), 105);
    }

    // A three-level tree: the folder's own photos, then each subfolder's by
    // name; hidden folders and a link back up the tree left out.
    void folderTrees()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char* name : { "b.jpg", "A.png", "notes.txt", "2024/Oslo/x.jpg",
                 "2023/Rome/y.jpg", "2023/Rome/deeper/z.heic", "2023/a.jpg", ".cache/t.jpg" })
            test::writeFile(root + QLatin1Char('/') + QLatin1String(name), "x");
        // A symbolic link from 2023/loop back to the root; the recursive result lists nothing
        // under loop, so the walk must not follow it or it would revisit the whole tree.
        QVERIFY(QFile::link(root, root + QStringLiteral("/2023/loop")));
        const auto relative = [&](const QStringList& paths) {
            QStringList r;
            for (const QString& p : paths)
                r << p.mid(root.size() + 1);
            return r;
        };
        QCOMPARE(relative(*photosInFolder(root, false)), (QStringList { "A.png", "b.jpg" }));
        // The expected order is depth first with a folder's own photos before its subfolders,
        // subfolders by name: 2023/a.jpg, then Rome/y.jpg, then Rome/deeper/z.heic, and all of
        // 2023 before 2024.
        QCOMPARE(relative(*photosInFolder(root, true)),
            (QStringList { "A.png", "b.jpg", "2023/a.jpg", "2023/Rome/y.jpg",
                "2023/Rome/deeper/z.heic", "2024/Oslo/x.jpg" }));
        // A missing folder gives a result that converts to false, not an empty list.
        QVERIFY(!photosInFolder(root + QStringLiteral("/missing"), true));
        // a folder with subfolders but no file of its own has photos below it
        QCOMPARE(photosInFolder(root + QStringLiteral("/2024"), true)->size(), 1);
        // Without recursion 2024 has no photo of its own and again gives a false result, so
        // callers must check before dereferencing.
        QVERIFY(!photosInFolder(root + QStringLiteral("/2024"), false));
    }

    // commonFolderOf compares whole folder names, not characters, so "photos" and "photos2" share
    // only "/p/"; ".." is resolved first, an empty list gives "", and folderBelow returns the last
    // file's folder below the common one, or "" when they are the same.
    void commonFolders_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("common");
        QTest::addColumn<QString>("belowOfLast");
        QTest::newRow("tree") << QStringList { "/p/2023/Rome/a.jpg", "/p/2024/Oslo/b.jpg" } << "/p/"
                              << "2024/Oslo/";
        QTest::newRow("one folder") << QStringList { "/p/x/a.jpg", "/p/x/b.jpg" } << "/p/x/"
                                    << "";
        QTest::newRow("names sharing a start")
            << QStringList { "/p/photos/a.jpg", "/p/photos2/b.jpg" } << "/p/"
            << "photos2/";
        QTest::newRow("one above the other")
            << QStringList { "/p/x/y/a.jpg", "/p/x/b.jpg" } << "/p/x/"
            << "";
        QTest::newRow("only the root") << QStringList { "/a/1.jpg", "/b/2.jpg" } << "/"
                                       << "b/";
        QTest::newRow("dots cleaned") << QStringList { "/p/x/../y/a.jpg", "/p/z/b.jpg" } << "/p/"
                                      << "z/";
        QTest::newRow("none") << QStringList {} << ""
                              << "";
    }
    void commonFolders()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, common);
        QFETCH(QString, belowOfLast);
        QCOMPARE(commonFolderOf(files), common);
        // QStringList::last must not be called on an empty list, so folderBelow is checked only
        // when there are files.
        if (!files.isEmpty())
            QCOMPARE(folderBelow(common, files.last()), belowOfLast);
    }

    // isAddablePhotoFile needs all three: a supported extension in any case (full.JPG passes), at
    // least one byte of content, and a file that exists.
    void addableNeedsContent()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
        const QString full = dir.filePath(QStringLiteral("full.JPG"));
        const QString text = dir.filePath(QStringLiteral("full.txt"));
        test::writeFile(empty, {});
        test::writeFile(full, "x");
        test::writeFile(text, "x");
        QVERIFY(!isAddablePhotoFile(empty));
        QVERIFY(isAddablePhotoFile(full));
        QVERIFY(!isAddablePhotoFile(text));
        QVERIFY(!isAddablePhotoFile(dir.filePath(QStringLiteral("gone.jpg"))));
    }

    void dialogFilters()
    {
        // Each filter string alternates description and pattern separated by '|', so splitting
        // gives two items per entry: 89 entries here.
        const QStringList photo = photoDialogFilter().split(QLatin1Char('|'));
        QCOMPARE(photo.size(), 89 * 2);
        // The first description ends in a space, and its pattern joins every format's patterns
        // with ';' while keeping the "; " used inside multi-extension formats; all of it is pinned
        // verbatim.
        QCOMPARE(photo[0], QStringLiteral("Common Photo Formats "));
        QCOMPARE(photo[1],
            QStringLiteral(
                "*.bmp;*.gif;*.jp2;*.jpc; *.j2c; *.j2k;*.jpg; *.jpeg; *.jpe;*.psd; "
                "*.pdd;*.pdf;*.png;*.pct; *.pict; *.pic;*.tga; *.icb; *.vda; *.vst;*.tif; "
                "*.tiff;*.ico; *.icon;*.wbmp; *.wap; *.wbm;*.exr;*.pnm; *.pbm; *.pgm; "
                "*.ppm;*.xpm;*.webp;*.avif;*.heic; *.heif;*.jxl"));
        QCOMPARE(photo.mid(2, 8),
            (QStringList { "All Files ", "*.*", "BMP - Microsoft Windows Bitmap (*.bmp)", "*.bmp*",
                "GIF - Graphics Interchange Format (*.gif)", "*.gif*",
                "JP2 - JPEG-2000 Format (*.jp2)", "*.jp2*" }));
        QCOMPARE(photo.mid(10, 2),
            (QStringList {
                "J2C - JPEG-2000 Codestream (*.jpc, *.j2c, *.j2k)", "*.jpc; *.j2c; *.j2k" }));
        QVERIFY(photo.contains(QStringLiteral("HDR - High Dynamic Range Format  (*.hdr)")));
        // the newer formats come last, so the older entries keep their places
        QCOMPARE(photo.mid(photo.size() - 10),
            (QStringList { "XBM - X-Bitmap Format (*.xbm)", "*.xbm", "WEBP - WebP (*.webp)",
                "*.webp", "AVIF - AV1 Image File Format (*.avif)", "*.avif",
                "HEIC - High Efficiency Image File Format (*.heic, *.heif)", "*.heic; *.heif",
                "JXL - JPEG XL (*.jxl)", "*.jxl" }));

        // The watermark filter has one entry fewer and no pdf anywhere, neither in the combined
        // pattern nor as an entry of its own.
        const QStringList watermark = watermarkDialogFilter().split(QLatin1Char('|'));
        QCOMPARE(watermark.size(), 88 * 2);
        QVERIFY(watermark[1].endsWith(QStringLiteral("*.heic; *.heif;*.jxl")));
        QVERIFY(!watermark[1].contains(QStringLiteral("pdf")));
        QVERIFY(!watermark.contains(QStringLiteral("PDF - Portable Document Format (*.pdf)")));
        QVERIFY(watermark.contains(QStringLiteral("*.jbig; *.bie; *.jbg; *.jb2; *.jbig2")));

        // toQtNameFilters makes one "description (patterns)" string per pair, with the patterns
        // separated by spaces; qt[5] shows the comma list in the J2C description turning into that
        // space-separated form.
        const QStringList qt = toQtNameFilters(photoDialogFilter());
        QCOMPARE(qt.size(), 89);
        QCOMPARE(qt.last(), QStringLiteral("JXL - JPEG XL (*.jxl)"));
        QCOMPARE(qt[5], QStringLiteral("J2C - JPEG-2000 Codestream (*.jpc *.j2c *.j2k)"));
        QVERIFY(qt[0].startsWith(
            QStringLiteral("Common Photo Formats (*.bmp *.gif *.jp2 *.jpc *.j2c")));
    }
};

KELBRIN_TEST_MAIN(TestPhotoPaths)
#include "tst_photopaths.moc"
