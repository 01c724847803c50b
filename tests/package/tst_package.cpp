// Builds the Debian package with CPack, unpacks it with dpkg -x into a scratch
// root and checks what a machine gets from it: the files, the desktop entry,
// the MIME type, the AppStream data, the manual page, the completion, and the
// installed program finding its data beside itself when it runs a project
// from a folder outside the build tree.
#include "core/project/projectfile.h"
#include "engine/save.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

using namespace kelbrin;

namespace {

// Holds one child process's result; exitCode stays -1 when the child timed out, could not start or
// did not exit normally, so no check against 0 or 1 can pass on such a run.
struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of a program the package installed: none of the variables
// that would point it at other data (the test's own engine set
// MAGICK_CONFIGURE_PATH for this process).
QProcessEnvironment cleanEnvironment()
{
    // Starts from the test's own environment so PATH and the rest are inherited; only the named
    // variables are taken out.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping these keeps settings made for the test run itself out of every child, so a pass
    // cannot come from a variable the installed machine would not have.
    for (const char* name : { "MAGICK_CONFIGURE_PATH", "VIPSHOME", "KELBRIN_EXE" })
        env.remove(QString::fromLatin1(name));
    // The messages and headings compared below are matched as plain English text, so the child's
    // locale is pinned here rather than inherited from whoever runs the test.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// The default environment is evaluated at each call, so every run gets a fresh copy of
// cleanEnvironment(); an empty folder leaves the child in the test's working directory.
Ran run(const QString& program, const QStringList& args, const QString& folder = {},
    const QProcessEnvironment& env = cleanEnvironment())
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    // Standard input is the null device, so a tool that asks a question reads end of file instead
    // of blocking until the timeout.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    // Waits up to ten minutes, since cpack packs the whole build; a program that cannot start also
    // ends up here because waitForFinished returns false at once, and Qt's error string then says
    // why.
    if (!p.waitForFinished(600000))
        return { -1, {}, QStringLiteral("%1 did not finish: %2").arg(program, p.errorString()) };
    // A crash yields -1 rather than the exit code Qt reports for it, so a crashed child never
    // matches an expected status.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

// Formats a run for failure messages: the "exit N" line, then standard output, then standard
// error.
QString describe(const Ran& r)
{
    // The two-string arg fills %2 and %3 in one pass, so a percent sign inside the captured output
    // is not taken for a placeholder.
    return QStringLiteral("exit %1\n%2\n%3").arg(r.exitCode).arg(r.out, r.err);
}

// The PNG icon sizes; expectedFiles and iconSizes both read this list, so a size added here must
// be shipped under both apps and mimetypes.
const int kIconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };
// Relative to the package root, like every path in expectedFiles; metainfo reads the same file.
const char* const kMetainfo = "usr/share/metainfo/org.example.kelbrin.metainfo.xml";

// Every file the package installs, relative to its root.
QStringList expectedFiles()
{
    QStringList files = {
        QStringLiteral("usr/bin/kelbrin"),
        QStringLiteral("usr/lib/kelbrin/kelbrin-window"),
        QStringLiteral("usr/lib/systemd/user/kelbrin-watch@.service"),
        QStringLiteral("usr/share/applications/kelbrin.desktop"),
        QStringLiteral("usr/share/bash-completion/completions/kelbrin"),
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/kelbrin.svg"),
        QStringLiteral(
            "usr/share/icons/hicolor/scalable/mimetypes/application-x-kelbrin-project.svg"),
        QStringLiteral("usr/share/kelbrin/help/help.html"),
        QStringLiteral("usr/share/kelbrin/policy.xml"),
        QStringLiteral("usr/share/kelbrin/sounds/notify.wav"),
        QStringLiteral("usr/share/man/man1/kelbrin.1.gz"),
        QString::fromLatin1(kMetainfo),
        QStringLiteral("usr/share/mime/packages/kelbrin.xml"),
    };
    // Each size adds two PNGs, so the eight sizes give 16 files on top of the 13 listed above, 29
    // in all.
    for (int size : kIconSizes) {
        const QString folder = QStringLiteral("usr/share/icons/hicolor/%1x%1/").arg(size);
        files << folder + QStringLiteral("apps/kelbrin.png")
              << folder + QStringLiteral("mimetypes/application-x-kelbrin-project.png");
    }
    // Sorted because fileList sorts what it finds before comparing, so the order of the list above
    // does not matter.
    files.sort();
    return files;
}

// The options a text lists: the first word of each line that starts, after
// its indent, with "--" ("--process FILE" and "--overwrite=MODE" give
// "--process" and "--overwrite").
QStringList optionsListed(const QString& text)
{
    // Static, so it is compiled once; the match needs leading whitespace, so a flush-left line is
    // never an option, and the name stops at the first character that is not a lowercase letter or
    // hyphen, which is how " FILE" and "=MODE" are cut off.
    static const QRegularExpression option(
        QStringLiteral("^\\s+(--[a-z][a-z-]*)"), QRegularExpression::MultilineOption);
    QStringList found;
    for (auto it = option.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    // An option may appear on several indented lines of one text; removing duplicates and sorting
    // makes the help and man lists comparable with QCOMPARE.
    found.removeDuplicates();
    found.sort();
    return found;
}

// A section of a rendered manual page: from its heading to the next one.
QString manSection(const QString& page, const QString& heading)
{
    const QStringList lines = page.split(QLatin1Char('\n'));
    QStringList section;
    bool inside = false;
    for (const QString& line : lines) {
        // A heading is any non-empty line starting with a non-space character, as man prints
        // section names flush left; blank lines are not headings, so they stay inside the section.
        const bool isHeading = !line.isEmpty() && !line.at(0).isSpace();
        // Every heading resets inside, so a section ends at the next heading and its own heading
        // is left out; an absent heading yields an empty string, which manualPage counts as a
        // failure.
        if (isHeading)
            inside = line == heading;
        else if (inside)
            section << line;
    }
    return section.join(QLatin1Char('\n'));
}

// Returns the value of the first line that begins with "key="; the line anchor keeps "TryExec="
// from matching "Exec", and a missing key gives an empty string.
QString desktopValue(const QString& entry, const QString& key)
{
    // The key goes into the pattern unescaped, so only plain keys like Exec or Icon are looked up
    // here.
    const QRegularExpression line(
        QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

} // namespace

// initTestCase builds and unpacks the package once and every other slot reads that unpacked tree;
// if initTestCase fails, QtTest runs none of the others.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    // The one .deb that cpack produced; controlFields reads its control data.
    QString m_deb;
    // The folder dpkg -x unpacked into; installed() joins package-relative paths onto it.
    QString m_root;

    // Everything here lives in the temporary folder and is removed with the test object.
    QString scratch(const QString& name) const { return m_scratch.filePath(name); }
    // Maps a package path such as "usr/bin/kelbrin" into the unpacked tree.
    QString installed(const QString& relative) const
    {
        return m_root + QLatin1Char('/') + relative;
    }
    QString program() const { return installed(QStringLiteral("usr/bin/kelbrin")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        // the cpack of the CMake that configured the build (CTest passes it)
        const QString cpack = qEnvironmentVariable("KELBRIN_CPACK", QStringLiteral("cpack"));
        const QString packages = scratch(QStringLiteral("packages"));
        // -B sets where the package is written, and --config names the CPack configuration
        // generated in the build folder.
        const Ran made = run(cpack,
            { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages,
                QStringLiteral("--config"),
                QStringLiteral(KELBRIN_BINARY_DIR "/CPackConfig.cmake") });
        QVERIFY2(made.exitCode == 0, qPrintable(describe(made)));

        // Debian names a package name_version_arch.deb; the architecture comes from dpkg, e.g.
        // amd64 on x86-64.
        const QString arch
            = run(QStringLiteral("dpkg"), { QStringLiteral("--print-architecture") }).out.trimmed();
        const QString name
            = QStringLiteral("kelbrin_%1_%2.deb").arg(QStringLiteral(KELBRIN_VERSION), arch);
        // Exactly one .deb with that name is allowed, so a stray or misnamed package fails here
        // rather than in later slots.
        QCOMPARE(QDir(packages).entryList({ QStringLiteral("*.deb") }, QDir::Files),
            QStringList { name });
        m_deb = QDir(packages).filePath(name);

        m_root = scratch(QStringLiteral("root"));
        // dpkg -x extracts only the file tree, running no maintainer scripts and leaving the
        // system's package database alone.
        const Ran unpacked = run(QStringLiteral("dpkg"), { QStringLiteral("-x"), m_deb, m_root });
        QVERIFY2(unpacked.exitCode == 0, qPrintable(describe(unpacked)));
    }

    void controlFields()
    {
        // dpkg-deb -f prints one control field's value; trimming drops the newline, and a missing
        // field comes back empty.
        auto field = [&](const char* name) {
            return run(QStringLiteral("dpkg-deb"),
                { QStringLiteral("-f"), m_deb, QString::fromLatin1(name) })
                .out.trimmed();
        };
        QCOMPARE(field("Package"), QStringLiteral("kelbrin"));
        QCOMPARE(field("Version"), QStringLiteral(KELBRIN_VERSION));
        QCOMPARE(field("Section"), QStringLiteral("graphics"));
        // computed from the libraries the executable is linked against,
        // with the versions their packages demand
        const QString depends = field("Depends");
        // The "(" after each name requires a version constraint, not just the package name.
        for (const char* library : { "libvips42 (", "libqt6widgets6 (", "libc6 (" })
            QVERIFY2(depends.contains(QString::fromLatin1(library)), qPrintable(depends));
        // and the codec libraries loaded on first use, which the executable
        // does not name
        for (const char* library : { "libraw", "libheif", "libjxl", "libmagickcore" })
            QVERIFY2(depends.contains(QString::fromLatin1(library)), qPrintable(depends));
        QVERIFY2(field("Recommends").contains(QStringLiteral("libemf2svg1")),
            qPrintable(field("Recommends")));
    }

    void fileList()
    {
        // exactly these: no cache of the desktop's databases, nothing of the
        // build tree
        QStringList files;
        // Hidden and System widen the walk, so dot files and special entries count too; only files
        // are listed, so an empty folder never shows up.
        QDirIterator it(
            m_root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_root).relativeFilePath(it.next());
        files.sort();
        QCOMPARE(files, expectedFiles());
    }

    void desktopEntry()
    {
        const QString path = installed(QStringLiteral("usr/share/applications/kelbrin.desktop"));
        // The validator's output is checked as well as its exit code, since it can print hints on
        // an entry it still accepts.
        const Ran valid = run(QStringLiteral("desktop-file-validate"), { path });
        // hints count too: the entry is meant to pass without a remark
        QVERIFY2(valid.exitCode == 0 && valid.out.isEmpty() && valid.err.isEmpty(),
            qPrintable(describe(valid)));

        const QString entry = QString::fromUtf8(test::readFile(path));
        // the menu starts the installed program, shows its icon, and opens projects
        const QString exec = desktopValue(entry, QStringLiteral("Exec"));
        // %f is the desktop-entry field code for one file path, so the menu passes a single
        // project to the program.
        QCOMPARE(exec, QStringLiteral("kelbrin %f"));
        // section() keeps the first space-separated word, "kelbrin", and that word must name an
        // executable in the unpacked usr/bin.
        QVERIFY(
            QFileInfo(installed(QStringLiteral("usr/bin/") + exec.section(QLatin1Char(' '), 0, 0)))
                .isExecutable());
        // Icon holds a theme name without extension, so it is looked up as the 48x48 PNG the
        // package installs.
        const QString icon = desktopValue(entry, QStringLiteral("Icon"));
        QVERIFY(QFileInfo::exists(
            installed(QStringLiteral("usr/share/icons/hicolor/48x48/apps/%1.png").arg(icon))));
        // The trailing semicolon ends the list, as the desktop-entry format requires for
        // multi-value keys.
        QCOMPARE(desktopValue(entry, QStringLiteral("MimeType")),
            QStringLiteral("application/x-kelbrin-project;"));
    }

    void mimeType()
    {
        // the desktop's database, built from the package's MIME file alone
        const QString data = scratch(QStringLiteral("mimedata"));
        const QString mime = data + QStringLiteral("/mime");
        // The database is built in a scratch folder from the package's file alone, so the system's
        // MIME data neither helps nor hides a mistake.
        QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
        QVERIFY(QFile::copy(installed(QStringLiteral("usr/share/mime/packages/kelbrin.xml")),
            mime + QStringLiteral("/packages/kelbrin.xml")));
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        const Ran updated = run(QStringLiteral("update-mime-database"), { mime }, {}, env);
        QVERIFY2(updated.exitCode == 0 && updated.err.isEmpty(), qPrintable(describe(updated)));
        // globs2 lines read weight:type:pattern, so the searched text matches whatever weight the
        // package gives.
        const QString globs = QString::fromUtf8(test::readFile(mime + QStringLiteral("/globs2")));
        QVERIFY2(globs.contains(QStringLiteral(":application/x-kelbrin-project:*.kbpj")),
            qPrintable(globs));
        const QString icons
            = QString::fromUtf8(test::readFile(mime + QStringLiteral("/generic-icons")));
        QVERIFY2(icons.contains(
                     QStringLiteral("application/x-kelbrin-project:application-x-kelbrin-project")),
            qPrintable(icons));
    }

    void iconSizes()
    {
        // Two icon names at eight sizes: 16 PNGs checked.
        for (const char* name : { "apps/kelbrin", "mimetypes/application-x-kelbrin-project" }) {
            for (int size : kIconSizes) {
                const QString path
                    = installed(QStringLiteral("usr/share/icons/hicolor/%1x%1/%2.png")
                                    .arg(size)
                                    .arg(QString::fromLatin1(name)));
                const QByteArray png = test::readFile(path);
                // the width and height of a PNG's header chunk
                QVERIFY2(png.size() > 24 && png.startsWith("\x89PNG\r\n\x1a\n"), qPrintable(path));
                // After the 8-byte signature come the header chunk's 4-byte length and 4-byte
                // type, so width sits at offset 16 and height at 20, both big-endian; a 48 px icon
                // must read 48 at both. The size check above ensures those bytes exist.
                QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), quint32(size));
                QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), quint32(size));
            }
        }
    }

    void metainfo()
    {
        const QString path = installed(QString::fromLatin1(kMetainfo));
        // --strict turns warnings into failures, and --no-net keeps the validator from fetching
        // the URLs it lists.
        const Ran valid = run(QStringLiteral("appstreamcli"),
            { QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
                path });
        QVERIFY2(valid.exitCode == 0, qPrintable(describe(valid)));
        // and as software centres read it: beside its desktop entry and icon
        const Ran tree = run(QStringLiteral("appstreamcli"),
            { QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                QStringLiteral("--strict"), m_root });
        // validate-tree checks the metadata as a software centre finds it, next to the desktop
        // entry and icons in the same root.
        QVERIFY2(tree.exitCode == 0, qPrintable(describe(tree)));

        // the newest release is the version being built, the launchable is
        // the package's desktop entry, and the screenshots are the README's
        QStringList releases;
        QString launchable;
        QStringList screenshots;
        QXmlStreamReader xml(test::readFile(path));
        // Walks every start element in document order; readElementText consumes up to the end tag,
        // so nested text is not visited twice.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("release"))
                releases << xml.attributes().value(QLatin1String("version")).toString();
            else if (xml.name() == QLatin1String("launchable"))
                launchable = xml.readElementText();
            else if (xml.name() == QLatin1String("image"))
                screenshots << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(!releases.isEmpty());
        // The first release in the file must be this version, which means the newest release is
        // listed first.
        QCOMPARE(releases.first(), QStringLiteral(KELBRIN_VERSION));
        QVERIFY(
            QFileInfo::exists(installed(QStringLiteral("usr/share/applications/") + launchable)));
        QVERIFY(!screenshots.isEmpty());
        const QString readme
            = QString::fromUtf8(test::readFile(QStringLiteral(KELBRIN_SOURCE_DIR "/README.md")));
        for (const QString& url : screenshots) {
            // Keeps the last three path parts, e.g. ".../docs/screenshots/main.png" becomes
            // "docs/screenshots/main.png", so every screenshot must sit directly in that folder.
            const QString file = url.section(QLatin1Char('/'), -3);
            QVERIFY2(file.startsWith(QLatin1String("docs/screenshots/")), qPrintable(url));
            QVERIFY2(
                QFileInfo::exists(QStringLiteral(KELBRIN_SOURCE_DIR "/") + file), qPrintable(url));
            // The parentheses match the README's Markdown link target, so a screenshot merely
            // named in the text does not count.
            QVERIFY2(readme.contains(QLatin1Char('(') + file + QLatin1Char(')')), qPrintable(url));
        }
    }

    void manualPage()
    {
        QProcessEnvironment env = cleanEnvironment();
        // A fixed width keeps man's line wrapping the same on every machine, so option lines stay
        // on indented lines of their own.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        // -l reads the given file instead of searching the manual path, and --warnings sends
        // groff's warnings to standard error.
        const Ran page = run(QStringLiteral("man"),
            { QStringLiteral("--warnings"), QStringLiteral("-l"),
                installed(QStringLiteral("usr/share/man/man1/kelbrin.1.gz")) },
            {}, env);
        // groff's warnings (an unknown macro, a broken escape) fail the page
        QVERIFY2(page.exitCode == 0 && page.err.isEmpty(), qPrintable(describe(page)));
        // Each heading must exist and have text under it; an empty section fails with the heading
        // as the message.
        for (const char* heading :
            { "NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES" })
            QVERIFY2(
                !manSection(page.out, QString::fromLatin1(heading)).trimmed().isEmpty(), heading);
        QVERIFY(page.out.contains(QStringLiteral("Kelbrin " KELBRIN_VERSION)));

        // the page documents every option --help lists, and no other
        const Ran help = run(program(), { QStringLiteral("--help") });
        QCOMPARE(help.exitCode, 0);
        const QStringList helpOptions = optionsListed(help.out);
        // Proves the help was parsed at all; without this an empty help and an empty OPTIONS
        // section would compare equal.
        QVERIFY2(helpOptions.contains(QStringLiteral("--process"))
                && helpOptions.contains(QStringLiteral("--overwrite")),
            qPrintable(helpOptions.join(QLatin1Char(' '))));
        // Both lists come sorted and deduplicated, so only the set of options is compared; one
        // missing from either side fails.
        QCOMPARE(optionsListed(manSection(page.out, QStringLiteral("OPTIONS"))), helpOptions);
        // and every exit status the help names
        const QString status = manSection(page.out, QStringLiteral("EXIT STATUS"));
        // The code must be the first word of an indented line followed by whitespace, so "20"
        // would not satisfy "2".
        for (const char* code : { "0", "1", "2" })
            QVERIFY2(status.contains(
                         QRegularExpression(QStringLiteral("^\\s+%1\\s").arg(QLatin1String(code)),
                             QRegularExpression::MultilineOption)),
                code);
    }

    void completion_data()
    {
        QTest::addColumn<QStringList>("words"); // the last one is being completed
        QTest::addColumn<QStringList>("replies");
        const QStringList options = { "--folder", "--help", "--interval", "--no-splash",
            "--only-changed", "--overwrite=", "--plan", "--process", "--quiet", "--report",
            "--resume", "--shard", "--subfolders", "--verbose", "--version", "--watch" };
        // Projects match .kbpj in any case and folders are offered too, while photo.jpg and
        // album/notes.txt from the fixture never appear.
        const QStringList projects = { "B.KBPJ", "album", "job.kbpj" };
        QTest::newRow("options") << QStringList { "kelbrin", "--" } << options;
        QTest::newRow("one option")
            << QStringList { "kelbrin", "--pro" } << QStringList { "--process" };
        QTest::newRow("project to open") << QStringList { "kelbrin", "" } << projects;
        QTest::newRow("project to run") << QStringList { "kelbrin", "--process", "" } << projects;
        QTest::newRow("project to watch") << QStringList { "kelbrin", "--watch", "" } << projects;
        QTest::newRow("folder to watch") << QStringList { "kelbrin", "--watch", "job.kbpj",
            "--folder", "" } << QStringList { "album" };
        QTest::newRow("project by prefix")
            << QStringList { "kelbrin", "--process", "j" } << QStringList { "job.kbpj" };
        QTest::newRow("project in a folder")
            << QStringList { "kelbrin", "--process", "album/" } << QStringList { "album/x.kbpj" };
        // bash splits "--overwrite=s" into three words when "=" breaks words
        QTest::newRow("modes after =") << QStringList { "kelbrin", "--overwrite", "=" }
                                       << QStringList { "ask", "skip-all", "yes-all" };
        QTest::newRow("mode by prefix")
            << QStringList { "kelbrin", "--overwrite", "=", "s" } << QStringList { "skip-all" };
        QTest::newRow("mode in one word")
            << QStringList { "kelbrin", "--overwrite=y" } << QStringList { "--overwrite=yes-all" };
        QTest::newRow("nothing after --shard")
            << QStringList { "kelbrin", "--process", "job.kbpj", "--shard", "" } << QStringList {};
        QTest::newRow("nothing after --version")
            << QStringList { "kelbrin", "--version", "" } << QStringList {};
    }

    void completion()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, replies);
        const QString folder = scratch(QStringLiteral("completion"));
        // The fixture folder is written on the first row only, and later rows reuse it.
        if (!QDir(folder).exists()) {
            for (const char* file :
                { "job.kbpj", "B.KBPJ", "photo.jpg", "album/x.kbpj", "album/notes.txt" })
                QVERIFY(test::writeFile(folder + QLatin1Char('/') + QLatin1String(file), "x"));
        }
        // With bash -c the first argument after the script becomes $0, the completion file, and
        // the words follow as $@; COMP_CWORD points at the last word, and complete -p goes to
        // standard error to prove the function is registered.
        const QString script = QStringLiteral(
            "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _kelbrin; "
            "printf '%s\\n' \"${COMPREPLY[@]}\"; complete -p kelbrin >&2");
        const Ran done = run(QStringLiteral("bash"),
            QStringList { QStringLiteral("-c"), script,
                installed(QStringLiteral("usr/share/bash-completion/completions/kelbrin")) }
                + words,
            folder);
        QVERIFY2(done.exitCode == 0, qPrintable(describe(done)));
        // printf with no replies prints one empty line, which SkipEmptyParts drops, so the
        // "nothing after" rows get an empty list.
        QStringList got = done.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Replies are compared as sets, since bash's order is not what is being checked.
        got.sort();
        replies.sort();
        QCOMPARE(got, replies);
        QCOMPARE(done.err.trimmed(), QStringLiteral("complete -F _kelbrin kelbrin"));
    }

    void installedProgramRunsAProject()
    {
        const Ran version = run(program(), { QStringLiteral("--version") });
        QCOMPARE(version.exitCode, 0);
        // The version line also names the libvips it runs with, after the program's own version.
        QVERIFY2(version.out.startsWith(QStringLiteral("kelbrin " KELBRIN_VERSION " (libvips ")),
            qPrintable(version.out));
        // the command-line program loads no widget library: those are the
        // window's, in a program of its own
        const Ran libraries = run(QStringLiteral("ldd"), { program() });
        // ldd lists the shared libraries resolved at load time, so codecs opened later by dlopen
        // never appear, as the checks below need.
        QCOMPARE(libraries.exitCode, 0);
        QVERIFY2(libraries.out.contains(QLatin1String("libQt6Core"))
                && !libraries.out.contains(QLatin1String("libQt6Gui"))
                && !libraries.out.contains(QLatin1String("libQt6Widgets")),
            qPrintable(libraries.out));
        // nor the codecs it loads when a photo needs one
        for (const char* codec : { "libraw", "libheif", "libjxl", "libMagickCore" })
            QVERIFY2(!libraries.out.contains(QLatin1String(codec)), qPrintable(libraries.out));

        // A photo in a folder of its own, outside the build and source trees,
        // and a BMP 20,000 pixels wide: ImageMagick reads it through libvips'
        // format module, and only under the package's policy (Debian's stops
        // at 16,000).
        const QString work = scratch(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        // The work folder must lie outside both trees, so the run below cannot find its data
        // through them.
        for (const char* tree : { KELBRIN_BINARY_DIR, KELBRIN_SOURCE_DIR })
            QVERIFY(!work.startsWith(QLatin1String(tree)));
        QVERIFY(
            test::writeWithVips(test::makePicture(120, 80), work + QStringLiteral("/photo.jpg")));
        // 20000 by 2 pixels: wider than 16,000 yet tiny on disk.
        QVERIFY(engine::saveBmp(
            test::makePicture(20000, 2), (work + QStringLiteral("/wide.bmp")).toStdString())
                    .ok());
        const Ran first = runProject(work, QStringLiteral("out"));
        QVERIFY2(first.exitCode == 0, qPrintable(describe(first)));
        // One line per photo in project order, then the summary.
        QCOMPARE(first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList { work + QStringLiteral("/photo.jpg: 100 %"),
                work + QStringLiteral("/wide.bmp: 100 %"),
                QStringLiteral("Completed: 2 saved, 0 skipped, 0 failed.") }));
        // Each output keeps its photo's base name, so wide.bmp is saved as wide.jpg.
        QCOMPARE(QDir(work + QStringLiteral("/out")).entryList(QDir::Files),
            (QStringList { "photo.jpg", "wide.jpg" }));
        // The width survives, so the image was read whole rather than refused.
        QCOMPARE(test::vipsField(work + QStringLiteral("/out/wide.jpg"), QStringLiteral("width")),
            QStringLiteral("20000"));

        // The policy read is the one beside the installed program: with its
        // width limit lowered to Debian's, the wide photo fails.
        const QString policy = installed(QStringLiteral("usr/share/kelbrin/policy.xml"));
        const QByteArray shipped = test::readFile(policy);
        QByteArray lowered = shipped;
        // replace does nothing if the attribute text differs, so the check below guards against a
        // second run that would prove nothing.
        lowered.replace(R"(name="width" value="128KP")", R"(name="width" value="16KP")");
        QVERIFY(lowered != shipped);
        QVERIFY(test::writeFile(policy, lowered));
        const Ran second = runProject(work, QStringLiteral("out2"));
        // Restored before any check, so a failing comparison below does not leave the lowered
        // policy for later slots.
        QVERIFY(test::writeFile(policy, shipped));
        // A failed photo gives exit status 1, not 0.
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.out.contains(work + QStringLiteral("/photo.jpg: 100 %"))
                && second.out.contains(work + QStringLiteral("/wide.bmp: fail: "))
                && second.out.contains(QStringLiteral("exceeds limit")),
            qPrintable(describe(second)));
    }

    void windowStartsFromTheMenuEntry()
    {
        // the desktop entry's command with the installed folder on PATH; the
        // window copies the end-of-run sound from the installed data into
        // the application data folder when it opens
        const QString entry = QString::fromUtf8(
            test::readFile(installed(QStringLiteral("usr/share/applications/kelbrin.desktop"))));
        QStringList command = desktopValue(entry, QStringLiteral("Exec")).split(QLatin1Char(' '));
        // %f is only a field code the desktop fills in; with it removed the command must be just
        // the program name.
        command.removeAll(QStringLiteral("%f"));
        QCOMPARE(command, QStringList { QStringLiteral("kelbrin") });

        QProcessEnvironment env = cleanEnvironment();
        // The unpacked usr/bin comes first on PATH, so "kelbrin" resolves to the installed
        // program, as a launcher would find it.
        env.insert(QStringLiteral("PATH"),
            installed(QStringLiteral("usr/bin:")) + env.value(QStringLiteral("PATH")));
        // The offscreen platform lets the window open without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // HOME and the XDG folders point into the scratch folder, so the window's data and
        // settings land where the test looks and never in the user's home.
        env.insert(QStringLiteral("HOME"), scratch(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), scratch(QStringLiteral("home/data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch(QStringLiteral("home/config")));
        QVERIFY(QDir().mkpath(scratch(QStringLiteral("home"))));

        QProcess window;
        window.setProcessEnvironment(env);
        window.setWorkingDirectory(scratch(QStringLiteral("home")));
        // exec replaces the shell with the program found on PATH, so terminate() below reaches the
        // window itself.
        window.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("exec %1").arg(command.first()) });
        QVERIFY(window.waitForStarted());
        const QString sound = scratch(QStringLiteral("home/data/Kelbrin/notify.wav"));
        // Waits up to five minutes for the copied sound, stopping early if the window exits.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(sound) || window.state() == QProcess::NotRunning, 300000);
        // Taken before terminate(), which changes the state; a window that quit before the sound
        // appeared fails here with its standard error.
        const bool running = window.state() == QProcess::Running;
        window.terminate();
        window.waitForFinished();
        QVERIFY2(running, window.readAllStandardError().constData());
        // The copy must be byte-for-byte the installed sound.
        QCOMPARE(test::readFile(sound),
            test::readFile(installed(QStringLiteral("usr/share/kelbrin/sounds/notify.wav"))));
    }

private:
    // Runs the installed program on a project of work/photo.jpg and
    // work/wide.bmp into work/OUTPUT, from the work folder, naming the
    // project by a relative path.
    Ran runProject(const QString& work, const QString& output)
    {
        Job job;
        // Output goes to work/OUTPUT, so each run writes its own folder and the second run finds
        // none of the first run's files.
        job.settings = JobSettings::startupDefaults(work + QLatin1Char('/') + output);
        for (const char* photo : { "/photo.jpg", "/wide.bmp" })
            job.photos << PhotoEntry::fromPath(work + QLatin1String(photo));
        const QString name = output + QStringLiteral(".kbpj");
        // On failure the -1 status makes every caller's exit-code check fail, with this message in
        // place of standard error.
        if (!writeProject(work + QLatin1Char('/') + name, job))
            return { -1, {}, QStringLiteral("the project cannot be written") };
        // The project is named by its relative path, e.g. "out.kbpj", and resolves only because
        // the program starts in the work folder.
        return run(program(), { QStringLiteral("--process"), name }, work);
    }
};

KELBRIN_TEST_MAIN(TestPackage)
#include "tst_package.moc"
