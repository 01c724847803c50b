// Presets of a chain and of an output: saved, listed, read back and applied,
// the shipped ones usable, and files that are not presets refused in words.
#include "core/presets/presets.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kelbrin;

class TestPresets : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString folder() const { return m_dir.filePath(QStringLiteral("presets")); }

private Q_SLOTS:
    // QtTest calls init before every test function, so each one starts with no presets folder.
    void init() { QDir(folder()).removeRecursively(); }

    void savedListedAndApplied()
    {
        // Each filter entry holds a name, a parameter string and a flag; the list must come back
        // equal after saving and listing.
        const QList<FilterEntry> chain { { QStringLiteral("Sharpen"), QStringLiteral("2"), true },
            { QStringLiteral("Watermark Text"),
                QStringLiteral("© Me;DejaVu Sans;12;False;False;0;1;RightBottom;0;2;20"), false } };
        // The name holds a slash, yet the listing gives it back unchanged.
        QVERIFY(savePreset(folder(), chainPreset(QStringLiteral("Mark / sharpen"), chain)));
        OutputSpec output = JobSettings::newProjectDefaults(QStringLiteral("/out")).output;
        output.format = OutputFormat::Webp;
        output.options.webp.quality = 66;
        output.size.choice = ResizeChoice::CustomSize;
        output.size.width = QStringLiteral("1200");
        output.size.fit = FitMode::LongEdge;
        output.naming.mode = RenameMode::CustomName;
        output.naming.customName = QStringLiteral("[OriginalName]_web");
        const Result<QString> saved
            = savePreset(folder(), outputPreset(QStringLiteral("Web"), output));
        QVERIFY(saved);
        // The output preset's file is named after the preset with the .kbpreset extension,
        // directly in the folder.
        QVERIFY(saved->endsWith(QStringLiteral("/Web.kbpreset")));

        const QList<Preset> chains = userPresets(folder(), PresetKind::Chain);
        QCOMPARE(chains.size(), 1);
        QCOMPARE(chains[0].name, QStringLiteral("Mark / sharpen"));
        QCOMPARE(chains[0].chain, chain);
        // The summary starts with the first filter as "Sharpen: 2" on its own line.
        QVERIFY(presetSummary(chains[0]).startsWith(QStringLiteral("Sharpen: 2\n")));
        const QList<Preset> outputs = userPresets(folder(), PresetKind::Output);
        QCOMPARE(outputs.size(), 1);

        // applied to another output: everything but its folder and name
        OutputSpec other = JobSettings::newProjectDefaults(QStringLiteral("/elsewhere")).output;
        other.name = QStringLiteral("Mine");
        // Applying copies every output setting except the folder and the name; copying those two
        // back from the source then makes the whole spec equal.
        applyOutputPreset(outputs[0], other);
        QCOMPARE(other.folder.path, QStringLiteral("/elsewhere"));
        QCOMPARE(other.name, QStringLiteral("Mine"));
        other.folder = output.folder;
        other.name = output.name;
        QCOMPARE(other, output);

        // saved again under the same name: replaced, not doubled
        output.options.webp.quality = 70;
        // Saving under an existing name replaces the file, so the list still holds one output
        // preset.
        QVERIFY(savePreset(folder(), outputPreset(QStringLiteral("Web"), output)));
        QCOMPARE(userPresets(folder(), PresetKind::Output).size(), 1);
    }

    // Each shipped preset reads, and sets what its name says.
    void shippedPresetsDoWhatTheySay()
    {
        QCOMPARE(shippedPresets(PresetKind::Output).size(), 5);
        QCOMPARE(shippedPresets(PresetKind::Chain).size(), 2);
        OutputSpec web = JobSettings::newProjectDefaults(QStringLiteral("/out")).output;
        // Shipped presets are picked by position: index 0 sets JPEG at quality 85 with 2048 on the
        // long edge, index 4 TIFF at 300 dpi and 100 percent.
        applyOutputPreset(shippedPresets(PresetKind::Output).at(0), web);
        QCOMPARE(web.format, OutputFormat::Jpg);
        QCOMPARE(web.options.jpeg.quality, 85);
        QCOMPARE(web.size.width, QStringLiteral("2048"));
        QCOMPARE(web.size.fit, FitMode::LongEdge);
        OutputSpec print = JobSettings::newProjectDefaults(QStringLiteral("/out")).output;
        applyOutputPreset(shippedPresets(PresetKind::Output).at(4), print);
        QCOMPARE(print.format, OutputFormat::Tif);
        QCOMPARE(print.size.dpi, QStringLiteral("300"));
        QCOMPARE(print.size.width, QStringLiteral("100"));
        QVERIFY(print.size.inPercent());
    }

    // Files that are not presets, or hold what cannot be used, are refused
    // with a sentence naming the file; the list leaves them out.
    void damagedPresetsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("not a preset") << QByteArray("hello\n") << "is not a preset";
        QTest::newRow("unknown kind")
            << QByteArray("[Preset]\nname=x\nkind=movie\n") << "is not a preset";
        // A filter line needs more than a name: "Sharpen" alone is damaged, and the reason quotes
        // the key 0lstFilter.
        QTest::newRow("damaged filter")
            << QByteArray("[Preset]\nname=x\nkind=chain\n[Filters]\n0lstFilter=Sharpen\n")
            << "damaged filter entry (0lstFilter)";
        QTest::newRow("unknown filter")
            << QByteArray("[Preset]\nname=x\nkind=chain\n[Filters]\n0lstFilter=Polish:True:1\n")
            << "damaged filter entry";
        QTest::newRow("bad value")
            << QByteArray("[Preset]\nname=x\nkind=output\n[Output]\nsldJPGQuality=400\n")
            << "cannot be used: sldJPGQuality=400";
        // A preset may not set an output folder; the reason names the key.
        QTest::newRow("a folder") << QByteArray(
            "[Preset]\nname=x\nkind=output\n[Output]\ntxtOutputFolder=/etc\n")
                                  << "sets txtOutputFolder";
        QTest::newRow("empty output")
            << QByteArray("[Preset]\nname=x\nkind=output\n") << "holds no output setting";
        // 300 * 1024 bytes of one letter is refused for its size, not for lacking a [Preset]
        // section.
        QTest::newRow("too large") << QByteArray(300 * 1024, 'x') << "larger than any preset";
    }
    void damagedPresetsAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        // init removed the folder, so it is made again for each row.
        QVERIFY(QDir().mkpath(folder()));
        const QString path = QDir(folder()).filePath(QStringLiteral("bad.kbpreset"));
        QVERIFY(test::writeFile(path, text));
        const Result<Preset> read = readPresetFile(path);
        QVERIFY(!read);
        QVERIFY2(read.reason().startsWith(QStringLiteral("The preset bad.kbpreset ")),
            qPrintable(read.reason()));
        QVERIFY2(read.reason().contains(why), qPrintable(read.reason()));
        QStringList unusable;
        // Rows whose kind is chain are counted as unusable too when output presets are listed, so
        // unreadable files are reported whatever kind is asked for.
        QVERIFY(userPresets(folder(), PresetKind::Output, &unusable).isEmpty());
        QCOMPARE(unusable.size(), 1);
    }
};

KELBRIN_TEST_MAIN(TestPresets)
#include "tst_presets.moc"
