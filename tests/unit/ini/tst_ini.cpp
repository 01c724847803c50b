#include "core/ini/inidocument.h"
#include "core/ini/mdini.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kelbrin;

class TestIni : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_messages;

    QString makeFile(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        test::writeFile(path, text);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_messages.clear();
        mdINI::setMissingFileHandler([this](const QString& title, const QString& text) {
            m_messages << title + QLatin1Char('|') + text;
        });
    }

    void readRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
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
        QCOMPARE(mdINI::GetKeyVal(path, section, key), expected);
        QVERIFY(m_messages.isEmpty());
    }

    void writesKeepOrderAndReplaceInPlace()
    {
        const QString path
            = makeFile(QStringLiteral("write.ini"), "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
        QVERIFY(
            mdINI::AddToINI(path, QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10")));
        QVERIFY(mdINI::AddToINI(
            path, QStringLiteral("A"), QStringLiteral("z"), QStringLiteral(" /with blank")));
        QVERIFY(mdINI::AddToINI(path, QStringLiteral("C"), QStringLiteral("w"), QString()));
        QCOMPARE(test::readFile(path),
            QByteArray("[A]\r\nx=10\r\nz= /with blank\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=\r\n"));
        QCOMPARE(mdINI::GetKeyVal(path, QStringLiteral("A"), QStringLiteral("z")),
            QStringLiteral("/with blank"));
    }

    void deletes()
    {
        const QString path
            = makeFile(QStringLiteral("del.ini"), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
        QVERIFY(mdINI::DeleteKeyValue(path, QStringLiteral("A"), QStringLiteral("y")));
        QVERIFY(mdINI::DeleteKey(path, QStringLiteral("a"), QStringLiteral("X")));
        QCOMPARE(test::readFile(path), QByteArray("[A]\r\ny=\r\n[B]\r\nz=3\r\n"));
        QVERIFY(mdINI::DeleteSection(path, QStringLiteral("b")));
        QCOMPARE(test::readFile(path), QByteArray("[A]\r\ny=\r\n"));
    }

    void lineBreaksCannotInjectKeys()
    {
        const QString path = makeFile(QStringLiteral("inject.ini"), "[A]\r\nx=1\r\n");
        QVERIFY(!mdINI::AddToINI(
            path, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2\r\n[Evil]\r\nk=v")));
        QVERIFY(!mdINI::AddToINI(
            path, QStringLiteral("A"), QStringLiteral("k=v"), QStringLiteral("1")));
        QVERIFY(
            !mdINI::AddToINI(path, QStringLiteral("A]"), QStringLiteral("k"), QStringLiteral("1")));
        QCOMPARE(test::readFile(path), QByteArray("[A]\r\nx=1\r\n"));
    }

    void missingFileMessages_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::newRow("GetKeyVal") << "GetKeyVal";
        QTest::newRow("AddToINI") << "AddToINI";
        QTest::newRow("DeleteSection") << "DeleteSection";
        QTest::newRow("DeleteKey") << "DeleteKey";
        QTest::newRow("DeleteKeyValue") << "DeleteKeyValue";
    }
    void missingFileMessages()
    {
        QFETCH(QString, procedure);
        const QString path = m_dir.filePath(QStringLiteral("absent.ini"));
        const QString s = QStringLiteral("S"), k = QStringLiteral("k");
        if (procedure == QLatin1String("GetKeyVal"))
            QCOMPARE(mdINI::GetKeyVal(path, s, k), QString());
        else if (procedure == QLatin1String("AddToINI"))
            QVERIFY(!mdINI::AddToINI(path, s, k, QStringLiteral("v")));
        else if (procedure == QLatin1String("DeleteSection"))
            QVERIFY(!mdINI::DeleteSection(path, s));
        else if (procedure == QLatin1String("DeleteKey"))
            QVERIFY(!mdINI::DeleteKey(path, s, k));
        else
            QVERIFY(!mdINI::DeleteKeyValue(path, s, k));
        QCOMPARE(m_messages,
            QStringList { QStringLiteral("INI file not found|File not found: ") + path
                + QStringLiteral("\nPlease refer to code in function '") + procedure
                + QLatin1Char('\'') });
        QVERIFY(!QFile::exists(path));
    }

    void hiddenFileCountsAsMissing()
    {
        const QString path = makeFile(QStringLiteral(".hidden.ini"), "[S]\nk=v\n");
        QCOMPARE(mdINI::GetKeyVal(path, QStringLiteral("S"), QStringLiteral("k")), QString());
        QCOMPARE(m_messages.size(), 1);
        // a folder is not a file either
        QCOMPARE(
            mdINI::GetKeyVal(m_dir.path(), QStringLiteral("S"), QStringLiteral("k")), QString());
        QCOMPARE(m_messages.size(), 2);
    }

    void badTextNeverBreaksTheReader()
    {
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(static_cast<char>((i * 7919) % 256));
        const QByteArray samples[] = {
            QByteArray(),
            binary,
            QByteArray("no equals sign\n[unclosed\nkey only\n=value without key\n[S]\nk=v"),
            QByteArray("[S]\nk=\xff\xfe bad utf-8\n"),
            QByteArray(200000, '['),
        };
        for (const QByteArray& text : samples) {
            const IniDocument doc = IniDocument::parse(text);
            doc.value(QStringLiteral("S"), QStringLiteral("k"));
            IniDocument::parse(doc.serialize());
        }
        const IniDocument odd = IniDocument::parse(samples[2]);
        QCOMPARE(odd.value(QStringLiteral("S"), QStringLiteral("k")).value_or(QString()),
            QStringLiteral("v"));
    }
};

KELBRIN_TEST_MAIN(TestIni)
#include "tst_ini.moc"
