/*
 * Turns a source photo and one output's settings into that output's file path. outputPathFor picks
 * the folder: either the source's own folder, or the chosen folder plus the kept subfolder. It
 * then adds either the original name or the expanded custom name. buildCustomName walks the custom
 * text and replaces each bracket token, reading the photo's details at most once per name through
 * LazyFacts. Every name gets a page suffix and the format's extension and passes through
 * safeFileName; numberedName and applyCaseOption later change only the part after the last slash.
 */
#include "core/output/naming.h"

#include "core/app/numbers.h"
#include "core/output/outputsize.h"
#include "core/photos/photopaths.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace kelbrin {

namespace {

// The input's modifiedTime callback wins when set; otherwise the file system is asked, and a
// missing file gives no time, which makes any date or time token fail the whole name.
std::optional<QDateTime> sourceTime(const NamingInput& input)
{
    if (input.modifiedTime)
        return input.modifiedTime(input.sourcePath);
    const QFileInfo info(input.sourcePath);
    if (!info.exists())
        return std::nullopt;
    return info.lastModified();
}

// The photo's facts, read once per name and only when a token asks.
class LazyFacts {
public:
    // The input is held by reference, so a LazyFacts must not outlive the NamingInput it was built
    // from.
    explicit LazyFacts(const NamingInput& input)
        : m_input(input)
    {
    }
    const PhotoDetails& get()
    {
        // With no photoDetails callback the facts are a default PhotoDetails; either way the
        // result is cached, so the callback runs at most once per name.
        if (!m_facts)
            m_facts
                = m_input.photoDetails ? m_input.photoDetails(m_input.sourcePath) : PhotoDetails {};
        return *m_facts;
    }

private:
    const NamingInput& m_input;
    std::optional<PhotoDetails> m_facts;
};

// The sign stays outside the padding: padded(-5, 3) gives "-005", and a width of 0 leaves the
// digits as they are.
QString padded(long long value, int width)
{
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// A file name that cannot step out of its folder.
QString safeFileName(QString name)
{
    // Slashes and NUL become underscores, and a name that is empty, "." or ".." gets a leading
    // underscore, so ".." becomes "_..".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name.prepend(QLatin1Char('_'));
    return name;
}

QString pageSuffix(int page)
{
    // Page 0 or below adds nothing; page 3 adds "-3".
    return page > 0 ? QLatin1Char('-') + QString::number(page) : QString();
}

} // namespace

QString folderPartOf(const QString& sFile)
{
    // The trailing slash is kept, so "a/b/c.jpg" gives "a/b/" and a name can be appended directly.
    const qsizetype slash = sFile.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? sFile : sFile.left(slash + 1);
}

QString outputFolderFor(const OutputSpec& output, const QString& sourcePath)
{
    if (output.folder.besideSource)
        return folderPartOf(withoutLeadingBlanks(sourcePath));
    QString folder = output.folder.path;
    // Ensures exactly one trailing slash before a subfolder or name is appended.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString checkOriginalNameAndCounter(const QString& customText, int photoIndex)
{
    // The check ignores case, and either token suppresses the index; otherwise photo index 7 adds
    // "(07)", so photos sharing one custom text get different names.
    if (customText.contains(QLatin1String("[OriginalName]"), Qt::CaseInsensitive)
        || customText.contains(QLatin1String("[Counter]"), Qt::CaseInsensitive))
        return {};
    return QLatin1Char('(') + padded(photoIndex, 2) + QLatin1Char(')');
}

QString counterTokenText(const OutputSpec& output, int photoCounter)
{
    const CounterToken& counter = output.naming.counter;
    int width = 0; // no choice made: not padded
    if (counter.digits == CounterDigits::One)
        width = 1;
    else if (counter.digits == CounterDigits::Two)
        width = 2;
    else if (counter.digits == CounterDigits::Three)
        width = 3;
    else if (counter.digits == CounterDigits::Custom) {
        // Custom digits count only as a plain number from 1 to 10 written exactly as
        // QString::number writes it, so "05" or "11" leave the counter unpadded.
        bool ok = false;
        const int n = counter.customDigits.toInt(&ok);
        if (ok && n >= 1 && n <= 10 && counter.customDigits == QString::number(n))
            width = n;
    }
    // The counter starts at the start value: start "10" and the third photo give 12; a start that
    // truncatedNumber cannot read counts from 0.
    const long long value
        = static_cast<long long>(truncatedNumber(counter.start).value_or(0)) + photoCounter - 1;
    return padded(value, width);
}

QString getCustomExtension(const QString& photoFile)
{
    // Text after the last dot, trimmed: "photo.JPG " gives "JPG", and a path without a dot gives
    // an empty string.
    const qsizetype dot = photoFile.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : photoFile.mid(dot + 1).trimmed();
}

namespace {

QString dateText(const OutputSpec& output, const QDateTime& when)
{
    // in the order of DateFormat, which the settings table holds to the list
    static const char* const kPatterns[]
        = { "dd-MM-yyyy", "MM-dd-yyyy", "dd.MM.yyyy", "MM.dd.yyyy", "yyyy-MM-dd" };
    // The assert ties the table's length to the last DateFormat value, so a value added at the end
    // without its pattern stops the build.
    static_assert(std::size(kPatterns) == std::size_t(DateFormat::YearMonthDayDashes) + 1);
    return when.date().toString(
        QLatin1String(kPatterns[static_cast<std::size_t>(output.naming.dateFormat)]));
}

QString timeText(const QDateTime& when)
{
    // Dashes instead of colons keep the time usable in a file name.
    return when.time().toString(QStringLiteral("HH-mm-ss"));
}

// When the photo was taken: its EXIF date, else the file's.
std::optional<QDateTime> takenTime(const NamingInput& input, LazyFacts& facts)
{
    // The EXIF date is used only when present and valid; otherwise the file's time, which may be
    // absent.
    if (const std::optional<QDateTime>& taken = facts.get().taken; taken && taken->isValid())
        return taken;
    return sourceTime(input);
}

// The output size of the photo, from its own size; "0" when that is unknown.
QString outputSide(const OutputSpec& output, LazyFacts& facts, bool width)
{
    const PhotoDetails& f = facts.get();
    // An unknown pixel size gives "0" instead of failing the name.
    if (f.width <= 0 || f.height <= 0)
        return QStringLiteral("0");
    const SaveSizing size = outputSize(output.size, f.width, f.height);
    return QString::number(width ? size.width : size.height);
}

} // namespace

std::optional<QString> dateTokenText(const OutputSpec& output, const NamingInput& input)
{
    QDateTime when = input.now;
    // The Photo source here means the file's modification time, not the EXIF date that [TakenDate]
    // uses.
    if (output.naming.dateSource == TimeSource::Photo) {
        const std::optional<QDateTime> t = sourceTime(input);
        if (!t)
            return std::nullopt;
        when = *t;
    }
    return dateText(output, when);
}

std::optional<QString> timeTokenText(const OutputSpec& output, const NamingInput& input)
{
    QDateTime when = input.now;
    if (output.naming.timeSource == TimeSource::Photo) {
        const std::optional<QDateTime> t = sourceTime(input);
        if (!t)
            return std::nullopt;
        when = *t;
    }
    return timeText(when);
}

QString fileNamePart(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // Control characters, DEL and /\:*?"<>| become underscores. Whitespace is then collapsed,
        // the text is cut to 64 characters and trimmed again, because the cut can leave a trailing
        // space.
        const bool unsafe
            = c.unicode() < 0x20 || c == QChar(0x7f) || QStringView(u"/\\:*?\"<>|").contains(c);
        out += unsafe ? QLatin1Char('_') : c;
    }
    out = out.simplified();
    if (out.size() > 64)
        out.truncate(64);
    return out.trimmed();
}

std::optional<QString> buildCustomName(const OutputSpec& output, const NamingInput& input)
{
    const QString& text = output.naming.customName;
    QString expanded;
    // Texts of five characters or fewer are used as typed, since the shortest tokens, "[Date]" and
    // "[Time]", have six.
    if (text.size() > 5) {
        static const QLatin1String kDate("[Date]"), kTime("[Time]"), kCounter("[Counter]"),
            kExtension("[Extension]"), kOriginal("[OriginalName]"), kTakenDate("[TakenDate]"),
            kTakenTime("[TakenTime]"), kCamera("[Camera]"), kFolder("[Folder]"), kWidth("[Width]"),
            kHeight("[Height]");
        LazyFacts facts(input);
        qsizetype i = 0;
        while (i < text.size()) {
            // Each position is matched against the tokens, which are case-sensitive here; a match
            // appends its text and skips the token, anything else copies one character. So
            // "IMG_[Counter]" with counter 4 and three digits gives "IMG_004".
            const QStringView rest = QStringView(text).mid(i);
            if (rest.startsWith(kTakenDate) || rest.startsWith(kTakenTime)) {
                const bool date = rest.startsWith(kTakenDate);
                const std::optional<QDateTime> taken = takenTime(input, facts);
                // An unreadable taken time fails the whole name; outputPathFor turns this into its
                // error message.
                if (!taken)
                    return std::nullopt;
                expanded += date ? dateText(output, *taken) : timeText(*taken);
                i += date ? kTakenDate.size() : kTakenTime.size();
            } else if (rest.startsWith(kCamera)) {
                expanded += fileNamePart(facts.get().camera);
                i += kCamera.size();
            } else if (rest.startsWith(kFolder)) {
                expanded += fileNamePart(QFileInfo(input.sourcePath).absoluteDir().dirName());
                i += kFolder.size();
            } else if (rest.startsWith(kWidth) || rest.startsWith(kHeight)) {
                const bool width = rest.startsWith(kWidth);
                expanded += outputSide(output, facts, width);
                i += width ? kWidth.size() : kHeight.size();
            } else if (rest.startsWith(kDate)) {
                const auto date = dateTokenText(output, input);
                if (!date)
                    return std::nullopt;
                expanded += *date;
                i += kDate.size();
            } else if (rest.startsWith(kTime)) {
                const auto time = timeTokenText(output, input);
                if (!time)
                    return std::nullopt;
                expanded += *time;
                i += kTime.size();
            } else if (rest.startsWith(kCounter)) {
                expanded += counterTokenText(output, input.photoCounter);
                i += kCounter.size();
            } else if (rest.startsWith(kExtension)) {
                expanded += getCustomExtension(input.sourcePath);
                i += kExtension.size();
            } else if (rest.startsWith(kOriginal)) {
                expanded += originalName(input.sourcePath, output.naming.nameToLastDot);
                i += kOriginal.size();
            } else {
                // A '[' that starts no known token is kept literally.
                expanded += text[i];
                ++i;
            }
        }
    } else {
        expanded = text;
    }
    // The suffix check looks at the typed text, not the expanded one.
    const QString suffix = checkOriginalNameAndCounter(text, input.photoIndex);
    return safeFileName(
        expanded + suffix + pageSuffix(input.page) + outputExtension(output.format));
}

OutputPath outputPathFor(const OutputSpec& output, const NamingInput& input, bool singleDocument)
{
    NamingInput in = input;
    // A single document holds all pages in one file, so it gets no page suffix.
    if (singleDocument)
        in.page = 0;
    QString folder = outputFolderFor(output, in.sourcePath);
    // The subfolder is appended only to a chosen folder; a folder beside the source already is the
    // source's own.
    if (output.keepFolders && !output.folder.besideSource)
        folder += in.subfolder;
    if (output.naming.mode != RenameMode::CustomName) {
        // Without a custom name, the original name (cut at the last or first dot as nameToLastDot
        // says) gets the page suffix and the format's extension.
        const QString name
            = originalName(withoutLeadingBlanks(in.sourcePath), output.naming.nameToLastDot)
            + pageSuffix(in.page) + outputExtension(output.format);
        return { folder + safeFileName(name), {} };
    }
    const std::optional<QString> name = buildCustomName(output, in);
    // A failure carries an empty path and a message naming the source.
    if (!name)
        return {
            {},
            QStringLiteral("The date of %1 cannot be read for its output name.").arg(in.sourcePath)
        };
    return { folder + *name, {} };
}

QString numberedName(const QString& path, int number)
{
    const QString folder = folderPartOf(path);
    const QString name = path.mid(folder.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString tag = QLatin1Char('_') + QString::number(number);
    // The number goes before the last dot of the name part: "out/a.b.jpg" with 2 gives
    // "out/a.b_2.jpg". A name without a dot, or whose only dot is its first character, gets the
    // number at the end: ".hidden" gives ".hidden_2".
    return dot <= 0 ? path + tag : folder + name.left(dot) + tag + name.mid(dot);
}

QString applyCaseOption(const OutputSpec& output, const QString& path)
{
    if (!output.naming.changeCase)
        return path;
    const QString folder = folderPartOf(path);
    const QString name = path.mid(folder.size());
    // Only the name part changes case, so the folder keeps its letters.
    return folder
        + (output.naming.letterCase == LetterCase::Upper ? name.toUpper() : name.toLower());
}

} // namespace kelbrin
