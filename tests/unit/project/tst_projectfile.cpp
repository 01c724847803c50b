/*
 * Tests for the project file: projectFileText turns a Job into sectioned key=value text with CRLF
 * line ends, writeProject stores that text at a path, and readProject loads a file back into an
 * existing Job and reports whether it completed and, if not, the "Section/key" where it stopped.
 * Most tests build a job from startupDefaults, write it or hand-edit its text, read it into a
 * fresh job, and then compare photos, the filter chain and every sectioned entry of
 * jobSettingsTable through encodeSetting. All test slots share one temporary directory. Qt Test
 * calls init before each slot, which clears the missing-file messages that the collecting
 * callbacks gather.
 */
#include "core/ini/mdini.h"
#include "core/output/naming.h"
#include "core/project/projectfile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelbrin;

namespace {

// The folder passed to every startupDefaults and newProjectDefaults call. goldenText expects it as
// txtOutputFolder, and the last test expects it as the new project's output folder.
const QString kDefaultFolder = QStringLiteral("/home/user/Kelbrin");

// A job in which every stored setting differs from its default.
JobSettings everySettingChanged()
{
    // Starting from the startup defaults means that only the fields assigned below differ, and
    // roundTrip checks that each sectioned table key then encodes differently from the defaults.
    JobSettings s = JobSettings::startupDefaults(kDefaultFolder);
    // Choosing Custom digits turns rbSpecify on and rb2Digit off, while rb1Digit and rb3Digit stay
    // False as in the defaults, which is why roundTrip exempts those two keys.
    s.output.naming.counter.digits = CounterDigits::Custom;
    s.output.naming.counter.customDigits = QStringLiteral("6");
    s.output.naming.counter.start = QStringLiteral("42");
    s.output.naming.dateSource = TimeSource::Photo;
    s.output.naming.dateFormat = DateFormat::MonthDayYearDots;
    s.output.naming.timeSource = TimeSource::Photo;
    s.output.naming.mode = RenameMode::CustomName;
    s.output.naming.customName = QStringLiteral("Trip_[Counter]_[Date]");
    s.output.naming.changeCase = true;
    s.output.naming.letterCase = LetterCase::Upper;
    s.output.size.choice = ResizeChoice::Screen1600x1200;
    s.output.size.unit = SizeUnit::Percent;
    s.output.size.width = QStringLiteral("50");
    s.output.size.height = QStringLiteral("40");
    s.output.size.keepAspect = false; // new projects keep the ratio
    s.output.size.dpi = QStringLiteral("300");
    s.output.folder.besideSource = true;
    // A colon and a space inside the folder value must come back unchanged after a round trip.
    s.output.folder.path = QStringLiteral("/srv/out: final");
    s.openFolderAfterRun = false;
    s.askBeforeReplacing = false;
    s.output.keepMetadata = true;
    s.notifyWhenDone = false;
    s.output.format = OutputFormat::Tif;
    s.output.options.tiff.compression = TiffCompression::Jpeg;
    // The slider value and its label text are stored under separate keys (sldTIFFQuality and
    // lblTIFFQualityRate in goldenText), so both are set to the same number.
    s.output.options.tiff.jpegQuality = 90;
    s.output.options.tiff.depth = TiffDepth::Palette8;
    s.output.options.tiff.oneDocument = true;
    s.output.options.tiff.jpegQualityText = QStringLiteral("90");
    s.output.options.gif.interlace = GifInterlace::Interlaced;
    s.output.options.gif.oneDocument = true;
    s.output.options.jpeg.quality = 93;
    s.output.options.jpeg.qualityText = QStringLiteral("93");
    s.output.options.jpeg.colour = JpegColour::Grey8;
    s.output.options.jpeg2000.rate = 512;
    s.output.options.jpeg2000.rateText = QStringLiteral("512");
    s.output.options.exr.compression = ExrCompression::Luminance;
    s.output.options.gif.frameIntervalMs = 500;
    s.output.options.png.depth = PngDepth::Argb32;
    s.output.options.pdf.quality = 1;
    s.output.options.pdf.qualityText = QStringLiteral("1");
    s.output.options.pdf.oneDocument = true;
    s.output.options.webp.quality = 55;
    s.output.options.webp.lossless = true;
    s.output.options.avif.quality = 41;
    s.output.options.heic.quality = 88;
    s.output.options.jxl.quality = 100;
    s.output.options.jxl.lossless = true;
    s.output.size.fit = FitMode::FillAndCrop;
    s.output.size.shrinkOnly = true;
    s.output.naming.nameToLastDot = false;
    s.output.naming.sameName = SameNamePolicy::Replace;
    s.output.listDocument = true;
    s.output.keepFolders = true;
    s.skipUpToDate = true;
    s.output.options.jpeg.progressive = false; // new projects: true
    s.output.metadata = MetadataChoice::CameraDateCopyright; // new projects: all but location
    s.output.colour = ColourOut::KeepProfile; // new projects: converted to sRGB
    s.output.maxKB = QStringLiteral("500");
    return s;
}

// Compares only the table entries that have a section, which are the ones written to the file. It
// returns false at the first key whose encodings differ and writes that key through differing,
// which must not be null.
bool sameStoredSettings(const JobSettings& a, const JobSettings& b, QString* differing)
{
    for (const SettingSpec& spec : jobSettingsTable()) {
        if (spec.section && encodeSetting(a, spec) != encodeSetting(b, spec)) {
            *differing = QLatin1String(spec.key);
            return false;
        }
    }
    return true;
}

} // namespace

// Slots run in the order declared. They share m_dir, so each slot uses file names of its own.
class TestProjectFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled by the missingFile callback from collecting(); init empties it before every slot.
    QStringList m_messages;

    // Writes a small file under m_dir so that the returned path exists. missingPhotosAreLeftOut
    // shows that reading drops photos whose file is absent, so round-trip photos must come from
    // here.
    QString photo(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        test::writeFile(path, "photo");
        return path;
    }

    // A job with startup settings and no photos or filters. It is the usual target for
    // readProject, so values the file does not set can be told apart.
    Job freshJob() const
    {
        Job job;
        job.settings = JobSettings::startupDefaults(kDefaultFolder);
        return job;
    }

private Q_SLOTS:
    void init() { m_messages.clear(); }

    // Callbacks that collect the messages of a missing file.
    ProjectReadCallbacks collecting(std::function<void(int)> progress = {})
    {
        ProjectReadCallbacks callbacks;
        callbacks.progress = std::move(progress);
        // The first argument is ignored and only the message text is kept. The lambda captures
        // this, so the callbacks must not outlive the test object.
        callbacks.missingFile = [this](const QString&, const QString& text) { m_messages << text; };
        return callbacks;
    }

    // Pins the exact bytes for one output: section order, CRLF ends, True/False for radio buttons
    // and 0/1 for check boxes, a space before the photo path, filter lines as
    // name:enabled:parameters, and each list closed by an empty key at the next index (1lvPhoto=,
    // 2lstFilter=).
    void goldenText()
    {
        Job job = freshJob();
        job.photos << PhotoEntry::fromPath(QStringLiteral("/pics/a.jpg"));
        job.chain << FilterEntry { QStringLiteral("Blur"), QStringLiteral("3"), true }
                  << FilterEntry { QStringLiteral("Sepia"), QStringLiteral("0"), false };
        const QByteArray expected
            = "[AddPhoto]\r\n0lvPhoto= /pics/a.jpg\r\n1lvPhoto=\r\n"
              "[frmCounter]\r\nrb1Digit=False\r\nrb2Digit=True\r\nrb3Digit=False\r\nrbSpecify="
              "False\r\n"
              "txtSpecify=4\r\ntxtCounterStart=1\r\n"
              "[frmDate]\r\nrbPhotoDate=False\r\nrbCurrentDate=True\r\ncboFormat=1\r\n"
              "[frmTime]\r\nrbPhotoTime=False\r\nrbCurrentTime=True\r\n"
              "[Filters]\r\n0lstFilter=Blur:True:3\r\n1lstFilter=Sepia:False:0\r\n2lstFilter=\r\n"
              "[Rename]\r\ncboRename=0\r\ntxtCustomName=[OriginalName]\r\nchkCases=0\r\ncboCases="
              "0\r\n"
              "[Resize]\r\ncboResize=0\r\nrbPixel=True\r\nrbPercent=False\r\ntxtCustomWidth=640\r\n"
              "txtCustomHeight=480\r\nchkAspectRatio=1\r\ntxtDPI=72\r\n"
              "[Output]\r\nchkOutputSourceFolder=0\r\ntxtOutputFolder=/home/user/"
              "Kelbrin\r\nchkOpenFolder=1\r\n"
              "chkOverwrite=1\r\nchkAttributes=0\r\nchkNotify=1\r\n"
              "[Format]\r\ncboPhotoFormat=4\r\ncboTIFFCompression=0\r\nsldTIFFQuality="
              "75\r\ncboTIFFColorDepth=2\r\n"
              "chkTIFFSingle=0\r\nlblTIFFQualityRate=75\r\nrbGIFNoInterlace=True\r\nrbGIFInterlace="
              "False\r\n"
              "chkGIFSingle=0\r\nsldJPGQuality=75\r\nlblJPGValue=75\r\nrbJPG8bpp="
              "False\r\nrbJPG24bpp=True\r\n"
              "sldJPEG2000CompressRate=16\r\nlblJPEG2000Rate=16\r\ncboEXRCompression="
              "0\r\ncboGIFFrameInterval=4\r\n"
              "rbPNG24=True\r\nrbPNG32=False\r\nsldPDFQuality=75\r\nlblPDFQualityValue="
              "75\r\nchkPDFSingle=0\r\n"
              "[Extras]\r\nsldWEBPQuality=85\r\nchkWEBPLossless=0\r\nsldAVIFQuality=70\r\n"
              "sldHEICQuality=45\r\nsldJXLQuality=85\r\nchkJXLLossless=0\r\ncboFitMode=0\r\n"
              "chkShrinkOnly=0\r\nchkNameToLastDot=1\r\ncboSameName=0\r\n"
              "chkProgressiveJPEG=1\r\ncboMetadata=1\r\ncboColourOut=1\r\n";
        // The dereference assumes projectFileText succeeds for this job.
        QCOMPARE(*projectFileText(job), expected);
    }

    // With no photos and no filters, each list still writes its closing empty key at index 0, and
    // reading that file yields empty lists.
    void emptyJobWritesRunEnds()
    {
        const QByteArray text = *projectFileText(freshJob());
        QVERIFY(text.startsWith("[AddPhoto]\r\n0lvPhoto=\r\n[frmCounter]"));
        QVERIFY(text.contains("[Filters]\r\n0lstFilter=\r\n[Rename]"));
        const QString path = m_dir.filePath(QStringLiteral("empty.kbpj"));
        QVERIFY(writeProject(path, freshJob()));
        Job back = freshJob();
        QVERIFY(readProject(path, back).complete);
        QVERIFY(back.photos.isEmpty());
        QVERIFY(back.chain.isEmpty());
    }

    // Covers every stored setting, duplicate photos, a very long path and filter parameters that
    // contain colons, semicolons and backslashes. It also checks progress reports and that no
    // missing-file message appears.
    void roundTrip()
    {
        Job job;
        job.settings = everySettingChanged();
        QString differing;
        const JobSettings defaults = JobSettings::startupDefaults(kDefaultFolder);
        for (const SettingSpec& spec : jobSettingsTable()) {
            // one choice of the four-way counter group stays as it was
            const bool otherDigitChoice = QLatin1String(spec.key) == QLatin1String("rb1Digit")
                || QLatin1String(spec.key) == QLatin1String("rb3Digit");
            // Confirms the helper really moves each setting away from its default; otherwise a
            // reader that ignored a key would still pass the comparison below.
            if (spec.section && !otherDigitChoice)
                QVERIFY2(
                    encodeSetting(job.settings, spec) != encodeSetting(defaults, spec), spec.key);
        }
        // a path of more than 300 characters (a file name itself is limited to 255 bytes)
        const QString longName = QString(150, QLatin1Char('d')) + QLatin1Char('/')
            + QString(150, QLatin1Char('e')) + QStringLiteral("/photo.2024.JPG");
        // one.jpg is added twice, and the comparison below shows that the duplicate is kept in
        // order.
        job.photos << PhotoEntry::fromPath(photo(QStringLiteral("one.jpg")))
                   << PhotoEntry::fromPath(photo(longName))
                   << PhotoEntry::fromPath(photo(QStringLiteral("one.jpg")));
        // The parameters follow the second colon of a filter line, so colons inside them, as in
        // "10:30: ok", must not split the entry further.
        job.chain
            << FilterEntry { QStringLiteral("Watermark Image"),
                   QStringLiteral("C:\\logos\\x.png;50;RightBottom"), true }
            << FilterEntry { QStringLiteral("Watermark Text"),
                   QStringLiteral(
                       "Shot at 10:30: ok;DejaVu Sans;12;True;False;16777215;1;CenterBottom;2;4"),
                   false }
            << FilterEntry { QStringLiteral("Red Eye Correction"), QStringLiteral("0"), true };
        const QString path = m_dir.filePath(QStringLiteral("round.kbpj"));
        const Outcome written = writeProject(path, job);
        QVERIFY2(written, qPrintable(written.reason()));

        Job back = freshJob();
        QList<int> progress;
        const ProjectReadResult result
            = readProject(path, back, collecting([&](int p) { progress << p; }));
        QVERIFY2(result.complete, qPrintable(result.stoppedAt));
        // For this file the reader reports progress ten times in steps of 10, from 0 to 90.
        QCOMPARE(progress, (QList<int> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 }));
        QCOMPARE(back.photos, job.photos);
        QVERIFY(back.photos[1].path.size() > 300);
        // From "photo.2024.JPG" the stored name keeps only the part before the first dot.
        QCOMPARE(back.photos[1].name, QStringLiteral("photo"));
        QCOMPARE(back.chain, job.chain);
        QVERIFY2(
            sameStoredSettings(back.settings, job.settings, &differing), qPrintable(differing));
        QVERIFY(m_messages.isEmpty());
    }

    // A file may clear every button of a radio group; such a file reads and
    // writes back as it was, and an unmade counter choice pads nothing.
    void radioGroupsWithNoChoiceWriteBackAsTheyWere()
    {
        // Turns the checked button of five radio groups to False, so that no button in each group
        // is chosen.
        Job job = freshJob();
        job.photos << PhotoEntry::fromPath(photo(QStringLiteral("one.jpg")));
        QByteArray text = *projectFileText(job);
        for (const char* key :
            { "rb2Digit", "rbCurrentDate", "rbPixel", "rbJPG24bpp", "rbPNG24" }) {
            const QByteArray on = QByteArray(key) + "=True\r\n";
            // Each key must be present as True first; otherwise the replace would silently change
            // nothing.
            QVERIFY2(text.contains(on), key);
            text.replace(on, QByteArray(key) + "=False\r\n");
        }
        const QString path = m_dir.filePath(QStringLiteral("no-choice.kbpj"));
        QVERIFY(test::writeFile(path, text));
        Job back = freshJob();
        QVERIFY(readProject(path, back).complete);
        // A group with no button chosen reads as an unset value and is not replaced by a default.
        QVERIFY(!back.settings.output.naming.counter.digits);
        QVERIFY(!back.settings.output.options.jpeg.colour);
        // The job written back reproduces the edited bytes exactly, all-False groups included.
        QCOMPARE(*projectFileText(back), text);
        // With no digit choice, counter 7 is written as "7" without zero padding.
        QCOMPARE(counterTokenText(back.settings.output, 7), QStringLiteral("7"));
    }

    // Further outputs go after the first one's sections, each in a section of
    // its own with the first output's keys; a job of one output is written as
    // it always was (goldenText).
    void severalOutputsRoundTrip()
    {
        Job job = freshJob();
        job.photos << PhotoEntry::fromPath(photo(QStringLiteral("one.jpg")));
        // The first output's name goes into the main sections as txtOutputName, which the contains
        // check below finds.
        job.settings.output.name = QStringLiteral("Archive");
        OutputSpec web = everySettingChanged().output;
        web.name = QStringLiteral("Web");
        // thumbs copies the first output, clears its name and changes only format, size and
        // folder, so the copy shares every other value.
        OutputSpec thumbs = job.settings.output;
        thumbs.name.clear();
        thumbs.format = OutputFormat::Png;
        thumbs.size.choice = ResizeChoice::CustomSize;
        thumbs.size.width = QStringLiteral("320");
        thumbs.folder.path = QStringLiteral("/srv/thumbs");
        job.settings.moreOutputs << web << thumbs;

        const QByteArray text = *projectFileText(job);
        // Further outputs must come after [Extras], numbered from Output2, each starting with
        // txtOutputName followed by the counter keys.
        const qsizetype extras = text.indexOf("[Extras]");
        QVERIFY(extras > 0);
        QVERIFY(text.indexOf("[Output2]\r\ntxtOutputName=Web\r\nrb1Digit=False") > extras);
        QVERIFY(text.indexOf("[Output3]\r\ntxtOutputName=\r\n") > text.indexOf("[Output2]"));
        QVERIFY(text.contains("txtOutputName=Archive"));
        // the run's own choices stay with the job
        QCOMPARE(text.count("chkOverwrite="), 1);

        const QString path = m_dir.filePath(QStringLiteral("outputs.kbpj"));
        QVERIFY(writeProject(path, job));
        Job back = freshJob();
        const ProjectReadResult result = readProject(path, back);
        QVERIFY2(result.complete, qPrintable(result.stoppedAt));
        // Three outputs in total: the first in job.settings.output and two in moreOutputs.
        QCOMPARE(back.settings.outputCount(), 3);
        QCOMPARE(back.settings.output, job.settings.output);
        QCOMPARE(back.settings.moreOutputs.at(0), web);
        QCOMPARE(back.settings.moreOutputs.at(1), thumbs);
        // The index is zero-based and the caption one-based, so an unnamed output at index 2 is
        // captioned "Output 3".
        QCOMPARE(outputCaption(back.settings.outputAt(2), 2), QStringLiteral("Output 3"));
        QCOMPARE(*projectFileText(back), text);

        // a further output's section that lacks keys takes the first
        // output's values; a bad value stops the reading there
        QByteArray shortened = *projectFileText(freshJob());
        // An Output2 section with only two keys: the folder and a format index that differs from
        // the first output's.
        shortened += "[Output2]\r\ncboPhotoFormat=11\r\ntxtOutputFolder=/srv/b\r\n";
        QVERIFY(test::writeFile(path, shortened));
        Job partial = freshJob();
        QVERIFY(readProject(path, partial).complete);
        QCOMPARE(partial.settings.outputCount(), 2);
        QCOMPARE(partial.settings.moreOutputs[0].folder.path, QStringLiteral("/srv/b"));
        // Keys missing from Output2 take the first output's values, so the options are equal while
        // the format, which the section sets, is not.
        QCOMPARE(partial.settings.moreOutputs[0].options, partial.settings.output.options);
        QVERIFY(partial.settings.moreOutputs[0].format != partial.settings.output.format);
        // 900 is out of range for the JPEG quality slider. The stop position names the further
        // output's section, "Output2/sldJPGQuality".
        shortened += "sldJPGQuality=900\r\n";
        QVERIFY(test::writeFile(path, shortened));
        Job bad = freshJob();
        const ProjectReadResult stopped = readProject(path, bad);
        QVERIFY(!stopped.complete);
        QCOMPARE(stopped.stoppedAt, QStringLiteral("Output2/sldJPGQuality"));
    }

    void missingPhotosAreLeftOut()
    {
        Job job = freshJob();
        // gone.png is never created, so only kept.png and also.png exist when the file is written.
        job.photos << PhotoEntry::fromPath(photo(QStringLiteral("kept.png")))
                   << PhotoEntry::fromPath(m_dir.filePath(QStringLiteral("gone.png")))
                   << PhotoEntry::fromPath(photo(QStringLiteral("also.png")));
        const QString path = m_dir.filePath(QStringLiteral("gone.kbpj"));
        QVERIFY(writeProject(path, job));
        Job back = freshJob();
        QVERIFY(readProject(path, back).complete);
        // The missing middle entry is dropped and the order of the rest is kept, so also.png moves
        // to index 1.
        QCOMPARE(back.photos.size(), 2);
        QCOMPARE(back.photos[1].name, QStringLiteral("also"));
    }

    // Hand-edited files: reading stops at the first value that cannot be set.
    void readingStops_data()
    {
        // Each row replaces the bytes in from with to in the written text, then gives the expected
        // stop position and how many filter entries are read.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("stoppedAt");
        QTest::addColumn<int>("chainSize");
        // Filters are read before these stops, so the chain holds both entries in every row except
        // the filter row.
        QTest::newRow("non-numeric index")
            << QByteArray("cboResize=0") << QByteArray("cboResize=big") << "Resize/cboResize" << 2;
        QTest::newRow("index out of range")
            << QByteArray("cboPhotoFormat=4") << QByteArray("cboPhotoFormat=18")
            << "Format/cboPhotoFormat" << 2;
        QTest::newRow("slider out of range")
            << QByteArray("sldJPGQuality=75") << QByteArray("sldJPGQuality=0")
            << "Format/sldJPGQuality" << 2;
        QTest::newRow("radio not a truth")
            << QByteArray("rbPixel=True") << QByteArray("rbPixel=maybe") << "Resize/rbPixel" << 2;
        // A check box accepts only 0 or 1, so 2 stops the reading.
        QTest::newRow("check box 2")
            << QByteArray("chkOpenFolder=1") << QByteArray("chkOpenFolder=2")
            << "Output/chkOpenFolder" << 2;
        // from includes the CRLF, so replacing it with nothing deletes the whole line and the key
        // is missing.
        QTest::newRow("missing key")
            << QByteArray("chkOverwrite=1\r\n") << QByteArray() << "Output/chkOverwrite" << 2;
        QTest::newRow("empty text")
            << QByteArray("txtDPI=72") << QByteArray("txtDPI=") << "Resize/txtDPI" << 2;
        QTest::newRow("extras value malformed")
            << QByteArray("sldAVIFQuality=70") << QByteArray("sldAVIFQuality=high")
            << "Extras/sldAVIFQuality" << 2;
        // Without two colons the second filter line cannot be split, so only the first entry is
        // read.
        QTest::newRow("filter line with one colon")
            << QByteArray("1lstFilter=Sepia:True:0") << QByteArray("1lstFilter=Sepia True 0")
            << "Filters/1lstFilter" << 1;
    }
    void readingStops()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, stoppedAt);
        QFETCH(int, chainSize);
        Job job = freshJob();
        job.chain << FilterEntry { QStringLiteral("Blur"), QStringLiteral("1"), true }
                  << FilterEntry { QStringLiteral("Sepia"), QStringLiteral("0"), true };
        // The chain has two entries so that the filter row can stop at the second one.
        QByteArray text = *projectFileText(job);
        QVERIFY(text.contains(from));
        text.replace(from, to);
        const QString path = m_dir.filePath(QStringLiteral("edited.kbpj"));
        test::writeFile(path, text);

        // what the file says before the stop is read; what comes after keeps
        // the values the job had before
        Job back = freshJob();
        // Starting from the changed settings lets the loop below tell values the file set from
        // values left over from before.
        back.settings = everySettingChanged();
        const JobSettings before = back.settings;
        const ProjectReadResult result = readProject(path, back);
        QVERIFY(!result.complete);
        QCOMPARE(result.stoppedAt, stoppedAt);
        QCOMPARE(back.chain.size(), chainSize);
        // past turns true at the stop key, and from there on each sectioned setting must still
        // encode as it did before reading.
        bool past = false;
        for (const SettingSpec& spec : jobSettingsTable()) {
            if (!spec.section)
                continue;
            const QString key
                = QLatin1String(spec.section) + QLatin1Char('/') + QLatin1String(spec.key);
            if (key == stoppedAt)
                past = true;
            // This check is not applied when the stop is in the Format section.
            if (past && !stoppedAt.startsWith(QLatin1String("Format")))
                QVERIFY2(
                    encodeSetting(back.settings, spec) == encodeSetting(before, spec), spec.key);
        }
        // frmTime is read before these stops, so the time source takes the file's Now instead of
        // the Photo value the job had before.
        if (!stoppedAt.startsWith(QLatin1String("Filters")))
            QCOMPARE(back.settings.output.naming.timeSource,
                TimeSource::Now); // frmTime came before every stop here
    }

    // A project written before the Extras section existed opens complete,
    // with the values of a new project there, whatever the job had before;
    // where a new project's value would change what the old project does
    // (names up to the last dot, numbers for shared names), the old
    // behaviour.
    void aProjectWithoutExtrasHasTheirDefaults()
    {
        Job job = freshJob();
        job.settings.output.format = OutputFormat::Tif;
        // TIFF is chosen, and the text is cut just before [Extras], which must end with
        // chkPDFSingle as in goldenText.
        QByteArray text = *projectFileText(job);
        const qsizetype extras = text.indexOf("[Extras]");
        QVERIFY(extras > 0);
        text.truncate(extras);
        QVERIFY(text.endsWith("chkPDFSingle=0\r\n"));
        const QString path = m_dir.filePath(QStringLiteral("before-extras.kbpj"));
        test::writeFile(path, text);
        Job back = freshJob();
        // The job starts from the changed settings, so every Extras value checked below must come
        // from the reader, not from the job's earlier state.
        back.settings = everySettingChanged();
        const ProjectReadResult result = readProject(path, back);
        QVERIFY2(result.complete, qPrintable(result.stoppedAt));
        QVERIFY(!back.settings.output.naming.nameToLastDot);
        QCOMPARE(back.settings.output.naming.sameName, SameNamePolicy::Replace);
        QVERIFY(job.settings.output.options.jpeg.progressive); // a new project's JPEGs
        QVERIFY(!back.settings.output.options.jpeg.progressive); // an old one's, baseline
        // a new project keeps all metadata but the location and converts to
        // sRGB; an old one keeps what its attributes box says and the profile
        QCOMPARE(job.settings.output.keptMetadata(), MetadataChoice::AllButLocation);
        QCOMPARE(back.settings.output.metadata, MetadataChoice::FromAttributes);
        // With metadata FromAttributes, an unticked chkAttributes (0) means all metadata is
        // removed.
        QCOMPARE(back.settings.output.keptMetadata(), MetadataChoice::RemoveAll);
        QCOMPARE(job.settings.output.colour, ColourOut::ConvertToSrgb);
        QCOMPARE(back.settings.output.colour, ColourOut::KeepProfile);
        // maxKB becomes "0" even though the job held "500" before reading.
        QCOMPARE(back.settings.output.maxKB, QStringLiteral("0"));
        // the newer formats' qualities: a new project's give JPEG q75's
        // fidelity, an old one keeps the qualities it was made with
        const auto qualities = [](const OutputSpec& o) {
            return QList<int> { o.options.webp.quality, o.options.avif.quality,
                o.options.heic.quality, o.options.jxl.quality };
        };
        QCOMPARE(qualities(job.settings.output), QList<int>({ 85, 70, 45, 85 }));
        // The old project's qualities are 80, 60, 70 and 90, which differ from both the
        // new-project values and the values in everySettingChanged.
        QCOMPARE(qualities(back.settings.output), QList<int>({ 80, 60, 70, 90 }));
        // and written back, it keeps its bytes: the list is not added to it
        const QString again = m_dir.filePath(QStringLiteral("before-extras-again.kbpj"));
        QVERIFY(writeProject(again, back));
        // Writing it again adds no Extras keys, so cboMetadata does not appear in the new file.
        QVERIFY(!test::readFile(again).contains("cboMetadata"));
        // After copying only the Extras-related fields from the new job, the whole settings must
        // be equal, so everything else the old file held matched the defaults.
        back.settings.output.metadata = job.settings.output.metadata;
        back.settings.output.colour = job.settings.output.colour;
        back.settings.output.naming.nameToLastDot = job.settings.output.naming.nameToLastDot;
        back.settings.output.naming.sameName = job.settings.output.naming.sameName;
        back.settings.output.options.jpeg.progressive
            = job.settings.output.options.jpeg.progressive;
        back.settings.output.options.webp = job.settings.output.options.webp;
        back.settings.output.options.avif = job.settings.output.options.avif;
        back.settings.output.options.heic = job.settings.output.options.heic;
        back.settings.output.options.jxl = job.settings.output.options.jxl;
        QCOMPARE(back.settings, job.settings);
    }

    void lenientReading()
    {
        // names ignore case, first duplicate counts, keys out of order, false in
        // small letters reads unticked, and a preset fills the size boxes the
        // way choosing it would before the stored texts replace them
        const QByteArray text = "[addphoto]\r\n0LVPHOTO=\r\n"
                                "[Filters]\r\n1lstFilter=Sepia:false:0\r\n0lstFilter=Blur:TRUE:"
                                "2\r\n0lstFilter=Negative:True:0\r\n"
                                "[Resize]\r\ncboResize=6\r\n";
        const QString path = m_dir.filePath(QStringLiteral("lenient.kbpj"));
        test::writeFile(path, text);
        Job back = freshJob();
        // Percent is set first so that the preset read below can be seen switching the unit to
        // pixels.
        back.settings.output.size.unit = SizeUnit::Percent;
        const ProjectReadResult result = readProject(path, back);
        // Reading stops at the first key of the missing frmCounter section, yet the filter chain
        // is filled. The first 0lstFilter (Blur) wins over Negative, and "false" in small letters
        // reads as unticked.
        QCOMPARE(result.stoppedAt, QStringLiteral("frmCounter/rb1Digit"));
        QCOMPARE(
            back.chain, (QList<FilterEntry> { { "Blur", "2", true }, { "Sepia", "0", false } }));

        // the preset reaction on its own
        JobSettings s = JobSettings::startupDefaults(kDefaultFolder);
        s.output.size.unit = SizeUnit::Percent;
        // Applying preset 6 on its own sets pixels at 100 by 75 and also remembers 100 as the
        // pixel width.
        QVERIFY(applySetting(s, *findSetting("cboResize"), QStringLiteral("6")));
        QCOMPARE(s.output.size.unit, SizeUnit::Pixels);
        QCOMPARE(s.output.size.width, QStringLiteral("100"));
        QCOMPARE(s.output.size.height, QStringLiteral("75"));
        QCOMPARE(s.remembered.pixelWidth, QStringLiteral("100"));
        // A pixel width of 12000 is stored as 9000.
        QVERIFY(applySetting(s, *findSetting("txtCustomWidth"), QStringLiteral("12000")));
        QCOMPARE(s.output.size.width, QStringLiteral("9000"));
        // Switching to percent sets the width to 100, and a percent width of 250 is then stored as
        // 100.
        QVERIFY(applySetting(s, *findSetting("rbPercent"), QStringLiteral("True")));
        QCOMPARE(s.output.size.width, QStringLiteral("100"));
        QVERIFY(applySetting(s, *findSetting("txtCustomWidth"), QStringLiteral("250")));
        QCOMPARE(s.output.size.width, QStringLiteral("100"));
        // Rename mode 0 sets the custom name to "[OriginalName]", the same value goldenText shows.
        QVERIFY(applySetting(s, *findSetting("cboRename"), QStringLiteral("0")));
        QCOMPARE(s.output.naming.customName, QStringLiteral("[OriginalName]"));
    }

    void missingFileReportsThreeTimes()
    {
        Job back = freshJob();
        const JobSettings before = back.settings;
        // A path that does not exist, with the collecting callbacks attached.
        const ProjectReadResult result
            = readProject(m_dir.filePath(QStringLiteral("nowhere.kbpj")), back, collecting());
        QVERIFY(!result.complete);
        // The reader reports the missing file three times, the first message ending in
        // 'GetKeyVal', and leaves the job's settings as they were.
        QCOMPARE(m_messages.size(), 3);
        QVERIFY(m_messages[0].endsWith(QStringLiteral("'GetKeyVal'")));
        QCOMPARE(back.settings, before);
    }

    void badFilesNeverBreakTheReader()
    {
        // 100000 bytes taken from the top byte of a multiplied index, giving varied bytes that are
        // not text.
        QByteArray binary;
        for (int i = 0; i < 100000; ++i)
            binary.append(static_cast<char>((i * 2654435761u) >> 24));
        // Empty input, binary noise, a 10000-character path, invalid UTF-8 in a filter line, text
        // with no sections, and 200000 unknown keys. Each must read as incomplete without
        // crashing.
        const QByteArray samples[] = {
            QByteArray(),
            binary,
            QByteArray("[AddPhoto]\r\n0lvPhoto= /") + QByteArray(10000, 'x') + "\r\n",
            QByteArray("[Filters]\r\n0lstFilter=\xff\xfe:\xc0:\x80\r\n"),
            QByteArray("no sections at all\r\n=\r\n[[[\r\n"),
            QByteArray("[AddPhoto]\r\n") + QByteArray("x=y\r\n").repeated(200000),
        };
        int i = 0;
        for (const QByteArray& text : samples) {
            const QString path = m_dir.filePath(QStringLiteral("bad%1.kbpj").arg(i++));
            test::writeFile(path, text);
            Job back = freshJob();
            const ProjectReadResult result = readProject(path, back);
            QVERIFY(!result.complete);
        }
    }

    void failedWriteKeepsTheOldFile()
    {
        // A directory of its own, so the listing at the end sees only this test's files.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.kbpj"));
        Job job = freshJob();
        job.photos << PhotoEntry::fromPath(photo(QStringLiteral("k.jpg")));
        QVERIFY(writeProject(path, job));
        const QByteArray before = test::readFile(path);

        // a value with a line break cannot be stored: nothing is written
        Job bad = job;
        bad.chain << FilterEntry { QStringLiteral("Watermark Text"), QStringLiteral("two\nlines"),
            true };
        // The filter parameters hold a line break, so the write is refused with a reason that
        // mentions it, and the earlier file keeps its bytes.
        const Outcome refused = writeProject(path, bad);
        QVERIFY(!refused);
        QVERIFY(refused.reason().contains(QStringLiteral("line break")));
        QCOMPARE(test::readFile(path), before);

        // a folder that does not exist
        const Outcome missing
            = writeProject(dir.filePath(QStringLiteral("no/such/dir/x.kbpj")), job);
        QVERIFY(!missing);
        QVERIFY(!missing.reason().isEmpty());
        // Hidden files are listed too, and only keep.kbpj remains, so neither failed write left a
        // partial or temporary *.kbpj* file behind.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QStringList { QStringLiteral("*.kbpj*") }, QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("keep.kbpj") });
    }

    void newProjectDiffersFromStartOnlyInNotify()
    {
        // Apart from notifyWhenDone, a new project's settings equal the startup settings.
        JobSettings start = JobSettings::startupDefaults(kDefaultFolder);
        const JobSettings fresh = JobSettings::newProjectDefaults(kDefaultFolder);
        QVERIFY(start.notifyWhenDone);
        QVERIFY(!fresh.notifyWhenDone);
        start.notifyWhenDone = false;
        QCOMPARE(start, fresh);
        // The resize inputs, the GIF frame interval and the digit count are all disabled in a new
        // project.
        QVERIFY(!fresh.resizeInputsEnabled());
        QVERIFY(!fresh.gifFrameIntervalEnabled());
        QVERIFY(!fresh.digitCountEnabled());
        QCOMPARE(fresh.output.folder.path, kDefaultFolder);
    }
};

// Expands to the program's main function, which runs every slot of TestProjectFile.
KELBRIN_TEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
