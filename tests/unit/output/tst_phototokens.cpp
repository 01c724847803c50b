/*
 * Checks the tokens read from a photo's own data when naming outputs. initTestCase writes three
 * JPEGs into a "Holiday 2021" folder: one with a taken date and a camera model, one with an
 * all-zero date and a 300-character model, and one with neither. All three get the same fixed
 * modification time. nameOf names a photo through a custom name and returns the file name, or the
 * error text when naming fails.
 */
#include "core/imaging/enginepageworker.h"
#include "core/output/jobsettings.h"
#include "core/output/naming.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kelbrin;

// Tokens from the photo itself, on photos made here: one with EXIF (a date
// taken and a camera model holding separators), one whose date is
// malformed, one with none.
class TestPhotoTokens : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tagged;
    QString m_badDate;
    QString m_bare;
    // Set as each written file's modification time, so rows without a usable taken date expect
    // this date and time.
    const QDateTime m_fileTime { QDate(2020, 2, 29), QTime(18, 30, 5) };

    QString write(const QString& name, const QString& taken, const QString& model)
    {
        const QString folder = m_dir.filePath(QStringLiteral("Holiday 2021"));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        vips::VImage x = vipsOf(test::makePicture(300, 200)).copy();
        // Empty text leaves the tag out, which is how the bare photo ends up with no date and no
        // camera.
        if (!taken.isEmpty())
            x.set("exif-ifd2-DateTimeOriginal", taken.toUtf8().constData());
        if (!model.isEmpty())
            x.set("exif-ifd0-Model", model.toUtf8().constData());
        x.jpegsave(path.toUtf8().constData());
        // The time is set after jpegsave, because writing the file would replace it. QFile needs
        // the file open to set the time.
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(m_fileTime, QFileDevice::FileModificationTime);
        return path;
    }

    QString nameOf(const QString& source, const QString& custom, JobSettings s = {})
    {
        // A default JobSettings has an empty folder, which marks that the caller passed none.
        // Settings passed in with a folder are kept as given.
        if (s.output.folder.path.isEmpty())
            s = JobSettings::startupDefaults(QStringLiteral("/out"));
        s.output.naming.mode = RenameMode::CustomName;
        s.output.naming.customName = custom;
        NamingInput in;
        in.sourcePath = source;
        in.now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        // Details come from the imaging engine, so tokens such as [Camera] and [Width] read the
        // real file.
        in.photoDetails = imaging::enginePhotoDetails();
        const OutputPath out = outputPathFor(s.output, in, false);
        // The case option is applied before the file name is taken, so upper-case settings show in
        // the compared text.
        return out.ok() ? QFileInfo(applyCaseOption(s.output, out.path)).fileName() : out.error;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tagged = write("tagged.jpg", "2021:05:06 07:08:09", "Kamera/Werk: X 100");
        // The all-zero date is unusable as a taken date, and the 300-character model exercises the
        // cut to length.
        m_badDate = write("bad-date.jpg", "0000:00:00 00:00:00", QString(300, QLatin1Char('m')));
        m_bare = write("bare.jpg", {}, {});
    }

    void tokensFromThePhoto_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("expected"); // dates as MM-dd-yyyy, two-digit counter
        QTest::newRow("date and time taken") << "tagged"
                                             << "[TakenDate]_[TakenTime]"
                                             << "05-06-2021_07-08-09(01).jpg";
        // The "/" and ":" in the model each become "_", while the spaces stay.
        QTest::newRow("camera, separators made safe") << "tagged"
                                                      << "[Camera]-[Counter]"
                                                      << "Kamera_Werk_ X 100-01.jpg";
        QTest::newRow("folder") << "tagged"
                                << "[Folder]_[OriginalName]"
                                << "Holiday 2021_tagged.jpg";
        QTest::newRow("output size") << "tagged"
                                     << "[OriginalName]_[Width]x[Height]"
                                     << "tagged_300x200.jpg";
        // With no taken date, both tokens fall back to the file time set in write().
        QTest::newRow("no date: the file's") << "bare"
                                             << "[TakenDate] [TakenTime]-[Counter]"
                                             << "02-29-2020 18-30-05-01.jpg";
        QTest::newRow("a zero date: the file's") << "bad-date"
                                                 << "[TakenDate]-[Counter]"
                                                 << "02-29-2020-01.jpg";
        // A missing camera expands to nothing, leaving only the counter.
        QTest::newRow("no camera") << "bare"
                                   << "[Camera][Counter]"
                                   << "01.jpg";
        // The model is cut to 64 characters.
        QTest::newRow("a 300-character model is cut")
            << "bad-date"
            << "[Camera]-[Counter]" << QString(64, QLatin1Char('m')) + "-01.jpg";
    }

    void tokensFromThePhoto()
    {
        QFETCH(QString, photo);
        QFETCH(QString, custom);
        QFETCH(QString, expected);
        // Any row name other than "tagged" or "bare" picks the bad-date photo.
        const QString source = photo == "tagged" ? m_tagged : photo == "bare" ? m_bare : m_badDate;
        QCOMPARE(nameOf(source, custom), expected);
    }

    void sizeCaseAndDateFormatFollowTheSettings()
    {
        JobSettings s = JobSettings::startupDefaults(QStringLiteral("/out"));
        s.output.size.choice = ResizeChoice::CustomSize;
        s.output.size.width = QStringLiteral("150");
        s.output.size.keepAspect = true;
        s.output.naming.dateFormat = DateFormat::MonthDayYearDots; // MM.dd.yyyy
        s.output.naming.changeCase = true;
        s.output.naming.letterCase = LetterCase::Upper;
        // A width of 150 with the ratio kept, on a 300 x 200 photo, gives 150 x 100. Upper case
        // covers the whole name, including the extension.
        QCOMPARE(nameOf(m_tagged, "[Camera]_[Width]x[Height]_[TakenDate]-[Counter]", s),
            QStringLiteral("KAMERA_WERK_ X 100_150X100_05.06.2021-01.JPG"));
        // a photo that cannot be read has no size to tell
        QCOMPARE(
            nameOf(m_dir.filePath("missing.jpg"), "[Width]-[Counter]"), QStringLiteral("0-01.jpg"));
    }
};

KELBRIN_TEST_MAIN(TestPhotoTokens)
#include "tst_phototokens.moc"
