// The translation files of the window (translations/kelbrin_<language>.ts):
// every text translated, its placeholders and mnemonic kept, the plural forms
// the language has, and nothing that lupdate would add or drop when it reads
// the sources again.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The translation files in the source tree, found through the source directory the build defines.
const QString kTranslations = QStringLiteral(KELBRIN_SOURCE_DIR "/translations");

// One <message> of a .ts file; forms has one entry for an ordinary text, and one per <numerusform>
// for a plural one.
struct Message {
    QString context;
    QString source;
    bool numerus = false;
    QString type; // of the translation: "" when finished
    QStringList forms; // the translation, or its plural forms
};

// Streams through the file and fills messages in document order: each <message> appends an entry
// tagged with the last <name> seen, and the <source>, <translation> and <numerusform> elements
// after it fill in that last entry. An unreadable file gives an empty list and leaves language
// unchanged.
QList<Message> readMessages(const QString& path, QString* language)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == u"TS") {
            *language = xml.attributes().value(QStringLiteral("language")).toString();
        } else if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            Message m;
            m.context = context;
            m.numerus = xml.attributes().value(QStringLiteral("numerus")) == u"yes";
            messages << m;
        } else if (xml.name() == u"source") {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            messages.last().type = xml.attributes().value(QStringLiteral("type")).toString();
            // For a plural message the translation's text is not read, so the reader goes on into
            // its <numerusform> children, which the next branch collects.
            if (!messages.last().numerus)
                messages.last().forms << xml.readElementText();
        } else if (xml.name() == u"numerusform") {
            messages.last().forms << xml.readElementText();
        }
    }
    return messages;
}

// The placeholders of a text, sorted: %1 ... %99 and %n.
QStringList placeholders(const QString& text)
{
    // E.g. "%2 of %1 (%n)" gives %1 %2 %n; sorting lets a language put the placeholders in any
    // order.
    static const QRegularExpression marker(QStringLiteral("%(\\d{1,2}|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& m : marker.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

// The number of mnemonics ("&x"; "&&" is an ampersand, and "Date & Time" has
// none).
int mnemonics(const QString& text)
{
    int count = 0;
    // E.g. "&Save && &Quit" counts 2: the character after any '&' is skipped, so "&&" is taken as
    // a pair and never starts a mnemonic.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1].isLetterOrNumber())
            ++count;
        ++i;
    }
    return count;
}

QStringList translationFiles()
{
    // Only file names are returned; callers join them to kTranslations.
    return QDir(kTranslations).entryList({ QStringLiteral("kelbrin_*.ts") }, QDir::Files);
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTextTranslated_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& file : translationFiles())
            QTest::newRow(qPrintable(file)) << file;
        // Fails when the German file is missing, so an empty folder cannot pass with no rows.
        QVERIFY(translationFiles().contains(QStringLiteral("kelbrin_de.ts")));
    }
    void everyTextTranslated()
    {
        QFETCH(QString, file);
        QString language;
        const QList<Message> messages = readMessages(QDir(kTranslations).filePath(file), &language);
        // An unreadable or empty file gives no messages and fails here.
        QVERIFY(!messages.isEmpty());
        // German and English have a singular and a plural
        const int pluralForms = language.startsWith(u"de") || language.startsWith(u"en") ? 2 : -1;
        QStringList faults;
        for (const Message& m : messages) {
            const QString where = m.context + QStringLiteral(": \"") + m.source + u'"';
            // A message with a non-empty type, such as unfinished, is reported for that alone, and
            // its forms are not checked.
            if (!m.type.isEmpty()) {
                faults << where + QStringLiteral(" is ") + m.type;
                continue;
            }
            if (m.numerus && pluralForms > 0 && m.forms.size() != pluralForms)
                faults << where + QStringLiteral(" has %1 plural forms").arg(m.forms.size());
            for (const QString& form : m.forms) {
                if (form.isEmpty())
                    faults << where + QStringLiteral(" has an empty translation");
                // a plural form may leave %n out ("one photo"); no other placeholder
                QStringList wanted = placeholders(m.source);
                QStringList have = placeholders(form);
                // Taking %n out of both lists also accepts a form that has %n where the source has
                // none.
                if (m.numerus) {
                    wanted.removeAll(QStringLiteral("%n"));
                    have.removeAll(QStringLiteral("%n"));
                }
                if (have != wanted)
                    faults << where + QStringLiteral(" -> \"") + form
                            + QStringLiteral("\" has placeholders ") + have.join(u' ');
                // Only the number of mnemonics must match; the letter marked may differ in each
                // language.
                if (mnemonics(form) != mnemonics(m.source))
                    faults << where + QStringLiteral(" -> \"") + form
                            + QStringLiteral("\" has %1 mnemonics").arg(mnemonics(form));
            }
        }
        // All faults of one file are gathered and shown at once.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // lupdate run on the sources again changes nothing: no new text waits
    // for a translation and none that the sources dropped stays behind.
    void upToDateWithTheSources_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& file : translationFiles())
            QTest::newRow(qPrintable(file)) << file;
    }
    void upToDateWithTheSources()
    {
        QFETCH(QString, file);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // lupdate rewrites a copy in a temporary folder, so the file in the source tree stays as
        // it is.
        const QString copy = scratch.filePath(file);
        QVERIFY(QFile::copy(QDir(kTranslations).filePath(file), copy));
        // the sources and options of the build's update_translations target;
        // with the include path lupdate finds each class's namespace
        QStringList arguments { QStringLiteral("src/gui"), QStringLiteral("src/core"),
            QStringLiteral("src/windowmain.cpp"), QStringLiteral("-I"), QStringLiteral("src"),
            QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
            QStringLiteral("-silent") };
        // For English, lupdate keeps only plural texts (its -pluralonly option), so that file is
        // compared on those alone.
        if (file == QLatin1String("kelbrin_en.ts"))
            arguments << QStringLiteral("-pluralonly");
        arguments << QStringLiteral("-ts") << copy;
        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(KELBRIN_SOURCE_DIR));
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(KELBRIN_LUPDATE), arguments);
        // Up to two minutes are allowed; on a timeout errorString says why.
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QCOMPARE(lupdate.exitCode(), 0);

        QFile original(QDir(kTranslations).filePath(file));
        QFile updated(copy);
        QVERIFY(original.open(QIODevice::ReadOnly) && updated.open(QIODevice::ReadOnly));
        const QList<QByteArray> before = original.readAll().split('\n');
        const QList<QByteArray> after = updated.readAll().split('\n');
        QStringList changed;
        // Lines are compared by position, so one inserted line makes every later line differ;
        // value() gives an empty array past the end of the shorter file.
        for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
            const QByteArray a = before.value(i);
            const QByteArray b = after.value(i);
            if (a != b) {
                changed << QStringLiteral("line %1: %2 -> %3")
                               .arg(i + 1)
                               .arg(QString::fromUtf8(a.trimmed()), QString::fromUtf8(b.trimmed()));
                // The report stops at the first 10 differing lines.
                if (changed.size() == 10)
                    break;
            }
        }
        QVERIFY2(changed.isEmpty(),
            qPrintable(QStringLiteral("lupdate changes %1; run the update_translations target "
                                      "and translate what is new:\n")
                           .arg(file)
                + changed.join(u'\n')));
    }
};

KELBRIN_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
