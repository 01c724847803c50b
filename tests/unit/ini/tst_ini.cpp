/*
 * Unit tests for the INI reader. readRules writes each data row to a temporary file, reads it back
 * through mdINI::keyValue, and checks both the value and that no missing-file message was raised.
 * Other slots check the message text for absent paths, hidden files and directories. They also
 * check that IniDocument parses, queries and re-serializes malformed input without failing. The
 * temporary directory lives as long as the test object, and init empties the collected messages
 * before every slot, so each slot counts only its own messages.
 */
#include "core/ini/inidocument.h"
#include "core/ini/mdini.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kelbrin;

class TestIni : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled only by m_collect, and emptied by init before each test function.
    QStringList m_messages;
    // collects the messages of a missing file
    const mdINI::MissingFileHandler m_collect = [this](const QString& title, const QString& text) {
        // Joining title and text with '|' lets a single string comparison check both parts, as
        // missingFileMessages does.
        m_messages << title + QLatin1Char('|') + text;
    };

    QString makeFile(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        test::writeFile(path, text);
        return path;
    }

private Q_SLOTS:
    void init() { m_messages.clear(); }

    void readRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // [main] repeats [Main] in another case, and Name/name repeat a key, so the rows below can
        // check which occurrence wins.
        const QByteArray base
            = "[Main]\r\nPath= /pics/a.jpg \r\nEmpty=\r\nName=first\r\nname=second\r\n"
              "[main]\r\nOther=shadowed\r\n";
        QTest::newRow("value trimmed") << base << "Main"
                                       << "Path"
                                       << "/pics/a.jpg";
        QTest::newRow("names ignore case") << base << "MAIN"
                                           << "path"
                                           << "/pics/a.jpg";
        QTest::newRow("empty value") << base << "Main"
                                     << "Empty"
                                     << "";
        QTest::newRow("missing key") << base << "Main"
                                     << "Nope"
                                     << "";
        QTest::newRow("missing section") << base << "Nope"
                                         << "Path"
                                         << "";
        QTest::newRow("first equal key counts") << base << "Main"
                                                << "NAME"
                                                << "first";
        // Other exists only in the second, differently cased section, so the empty result shows
        // that only the first matching section is searched.
        QTest::newRow("first equal section counts") << base << "Main"
                                                    << "Other"
                                                    << "";
        QTest::newRow("LF line ends") << QByteArray("[S]\nk=v\n") << "S"
                                      << "k"
                                      << "v";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nk=v") << "S"
                                         << "k"
                                         << "v";
        QTest::newRow("utf-8 kept") << QByteArray("[S]\nk=Ünïcödé ✓\n") << "S"
                                    << "k"
                                    << "Ünïcödé ✓";
        QTest::newRow("value keeps '='") << QByteArray("[S]\nk=a=b\n") << "S"
                                         << "k"
                                         << "a=b";
        // A 300-byte value checks that the value is not cut short.
        const QByteArray longValue(300, 'x');
        QTest::newRow("long value read whole") << QByteArray("[S]\nk=" + longValue + "\n") << "S"
                                               << "k" << QString::fromLatin1(longValue);
    }
    void readRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = makeFile(QStringLiteral("read.ini"), text);
        QCOMPARE(mdINI::keyValue(path, section, key, m_collect), expected);
        // Missing keys and sections give an empty string without any report, because the file
        // itself exists.
        QVERIFY(m_messages.isEmpty());
    }

    // A missing file is reported with the name of the procedure that wanted it.
    void missingFileMessages()
    {
        const QString path = m_dir.filePath(QStringLiteral("absent.ini"));
        QCOMPARE(
            mdINI::keyValue(path, QStringLiteral("S"), QStringLiteral("k"), m_collect), QString());
        QCOMPARE(m_messages,
            QStringList { QStringLiteral("INI file not found|File not found: ") + path
                + QStringLiteral("\nPlease refer to code in function 'GetKeyVal'") });
        // Reading must not create the absent file.
        QVERIFY(!QFile::exists(path));
    }

    // A name starting with a dot and a directory are each reported like an absent file, one
    // message per call.
    void hiddenFileCountsAsMissing()
    {
        const QString path = makeFile(QStringLiteral(".hidden.ini"), "[S]\nk=v\n");
        QCOMPARE(
            mdINI::keyValue(path, QStringLiteral("S"), QStringLiteral("k"), m_collect), QString());
        QCOMPARE(m_messages.size(), 1);
        // a folder is not a file either
        QCOMPARE(mdINI::keyValue(m_dir.path(), QStringLiteral("S"), QStringLiteral("k"), m_collect),
            QString());
        QCOMPARE(m_messages.size(), 2);
    }

    void badTextNeverBreaksTheReader()
    {
        // A fixed arithmetic pattern gives 4096 deterministic non-text bytes.
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(static_cast<char>((i * 7919) % 256));
        // Empty input, binary data, lines lacking '=' or a closing bracket, invalid UTF-8, and a
        // long run of '[' characters.
        const QByteArray samples[] = {
            QByteArray(),
            binary,
            QByteArray("no equals sign\n[unclosed\nkey only\n=value without key\n[S]\nk=v"),
            QByteArray("[S]\nk=\xff\xfe bad utf-8\n"),
            QByteArray(200000, '['),
        };
        // Nothing is asserted here: the loop passes if parsing, a lookup and reparsing the
        // serialized output all finish.
        for (const QByteArray& text : samples) {
            const IniDocument doc = IniDocument::parse(text);
            doc.value(QStringLiteral("S"), QStringLiteral("k"));
            IniDocument::parse(doc.serialize());
        }
        // The malformed lines before [S] must not stop the later valid section from being read.
        const IniDocument odd = IniDocument::parse(samples[2]);
        QCOMPARE(odd.value(QStringLiteral("S"), QStringLiteral("k")).value_or(QString()),
            QStringLiteral("v"));
    }
};

KELBRIN_TEST_MAIN(TestIni)
#include "tst_ini.moc"
