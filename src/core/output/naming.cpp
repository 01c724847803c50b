#include "core/output/naming.h"

#include "core/app/numbers.h"
#include "core/output/outputsize.h"
#include "core/photos/photopaths.h"

#include <QDir>
#include <QFileInfo>

namespace kelbrin {

namespace {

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
    explicit LazyFacts(const NamingInput& input)
        : m_input(input)
    {
    }
    const PhotoDetails& get()
    {
        if (!m_facts)
            m_facts
                = m_input.photoDetails ? m_input.photoDetails(m_input.sourcePath) : PhotoDetails {};
        return *m_facts;
    }

private:
    const NamingInput& m_input;
    std::optional<PhotoDetails> m_facts;
};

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
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name.prepend(QLatin1Char('_'));
    return name;
}

QString pageSuffix(int page)
{
    return page > 0 ? QLatin1Char('-') + QString::number(page) : QString();
}

} // namespace

QString folderPartOf(const QString& sFile)
{
    const qsizetype slash = sFile.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? sFile : sFile.left(slash + 1);
}

QString outputFolderFor(const JobSettings& settings, const QString& sourcePath)
{
    if (settings.chkOutputSourceFolder)
        return folderPartOf(withoutLeadingBlanks(sourcePath));
    QString folder = settings.txtOutputFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString checkOriginalNameAndCounter(const QString& customText, int photoIndex)
{
    if (customText.contains(QLatin1String("[OriginalName]"), Qt::CaseInsensitive)
        || customText.contains(QLatin1String("[Counter]"), Qt::CaseInsensitive))
        return {};
    return QLatin1Char('(') + padded(photoIndex, 2) + QLatin1Char(')');
}

QString counterTokenText(const JobSettings& settings, int photoCounter)
{
    int width = 0;
    if (settings.rb1Digit)
        width = 1;
    else if (settings.rb2Digit)
        width = 2;
    else if (settings.rb3Digit)
        width = 3;
    else if (settings.rbSpecify) {
        bool ok = false;
        const int n = settings.txtSpecify.toInt(&ok);
        if (ok && n >= 1 && n <= 10 && settings.txtSpecify == QString::number(n))
            width = n;
    }
    const long long value
        = static_cast<long long>(truncatedNumber(settings.txtCounterStart).value_or(0))
        + photoCounter - 1;
    return padded(value, width);
}

QString getCustomExtension(const QString& photoFile)
{
    const qsizetype dot = photoFile.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : photoFile.mid(dot + 1).trimmed();
}

namespace {

QString dateText(const JobSettings& settings, const QDateTime& when)
{
    static const char* const kPatterns[]
        = { "dd-MM-yyyy", "MM-dd-yyyy", "dd.MM.yyyy", "MM.dd.yyyy" };
    if (settings.cboFormat < 0 || settings.cboFormat > 3)
        return QString();
    return when.date().toString(QLatin1String(kPatterns[settings.cboFormat]));
}

QString timeText(const QDateTime& when)
{
    return when.time().toString(QStringLiteral("HH-mm-ss"));
}

// When the photo was taken: its EXIF date, else the file's.
std::optional<QDateTime> takenTime(const NamingInput& input, LazyFacts& facts)
{
    if (const std::optional<QDateTime>& taken = facts.get().taken; taken && taken->isValid())
        return taken;
    return sourceTime(input);
}

// The output size of the photo, from its own size; "0" when that is unknown.
QString outputSide(const JobSettings& settings, LazyFacts& facts, bool width)
{
    const PhotoDetails& f = facts.get();
    if (f.width <= 0 || f.height <= 0)
        return QStringLiteral("0");
    const SaveSizing size = outputSize(settings, f.width, f.height);
    return QString::number(width ? size.width : size.height);
}

} // namespace

std::optional<QString> dateTokenText(const JobSettings& settings, const NamingInput& input)
{
    QDateTime when = input.now;
    if (settings.rbPhotoDate) {
        const std::optional<QDateTime> t = sourceTime(input);
        if (!t)
            return std::nullopt;
        when = *t;
    }
    return dateText(settings, when);
}

std::optional<QString> timeTokenText(const JobSettings& settings, const NamingInput& input)
{
    QDateTime when = input.now;
    if (settings.rbPhotoTime) {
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
        const bool unsafe
            = c.unicode() < 0x20 || c == QChar(0x7f) || QStringView(u"/\\:*?\"<>|").contains(c);
        out += unsafe ? QLatin1Char('_') : c;
    }
    out = out.simplified();
    if (out.size() > 64)
        out.truncate(64);
    return out.trimmed();
}

std::optional<QString> buildCustomName(const JobSettings& settings, const NamingInput& input)
{
    const QString& text = settings.txtCustomName;
    QString expanded;
    if (text.size() > 5) {
        static const QLatin1String kDate("[Date]"), kTime("[Time]"), kCounter("[Counter]"),
            kExtension("[Extension]"), kOriginal("[OriginalName]"), kTakenDate("[TakenDate]"),
            kTakenTime("[TakenTime]"), kCamera("[Camera]"), kFolder("[Folder]"), kWidth("[Width]"),
            kHeight("[Height]");
        LazyFacts facts(input);
        qsizetype i = 0;
        while (i < text.size()) {
            const QStringView rest = QStringView(text).mid(i);
            if (rest.startsWith(kTakenDate) || rest.startsWith(kTakenTime)) {
                const bool date = rest.startsWith(kTakenDate);
                const std::optional<QDateTime> taken = takenTime(input, facts);
                if (!taken)
                    return std::nullopt;
                expanded += date ? dateText(settings, *taken) : timeText(*taken);
                i += date ? kTakenDate.size() : kTakenTime.size();
            } else if (rest.startsWith(kCamera)) {
                expanded += fileNamePart(facts.get().camera);
                i += kCamera.size();
            } else if (rest.startsWith(kFolder)) {
                expanded += fileNamePart(QFileInfo(input.sourcePath).absoluteDir().dirName());
                i += kFolder.size();
            } else if (rest.startsWith(kWidth) || rest.startsWith(kHeight)) {
                const bool width = rest.startsWith(kWidth);
                expanded += outputSide(settings, facts, width);
                i += width ? kWidth.size() : kHeight.size();
            } else if (rest.startsWith(kDate)) {
                const auto date = dateTokenText(settings, input);
                if (!date)
                    return std::nullopt;
                expanded += *date;
                i += kDate.size();
            } else if (rest.startsWith(kTime)) {
                const auto time = timeTokenText(settings, input);
                if (!time)
                    return std::nullopt;
                expanded += *time;
                i += kTime.size();
            } else if (rest.startsWith(kCounter)) {
                expanded += counterTokenText(settings, input.photoCounter);
                i += kCounter.size();
            } else if (rest.startsWith(kExtension)) {
                expanded += getCustomExtension(input.sourcePath);
                i += kExtension.size();
            } else if (rest.startsWith(kOriginal)) {
                expanded += originalName(input.sourcePath, settings.chkNameToLastDot);
                i += kOriginal.size();
            } else {
                expanded += text[i];
                ++i;
            }
        }
    } else {
        expanded = text;
    }
    const QString suffix = checkOriginalNameAndCounter(text, input.photoIndex);
    return safeFileName(
        expanded + suffix + pageSuffix(input.page) + outputExtension(settings.cboPhotoFormat));
}

OutputPath outputPathFor(const JobSettings& settings, const NamingInput& input, bool singleDocument)
{
    NamingInput in = input;
    if (singleDocument)
        in.page = 0;
    const QString folder = outputFolderFor(settings, in.sourcePath);
    if (settings.cboRename != 1) {
        const QString name
            = originalName(withoutLeadingBlanks(in.sourcePath), settings.chkNameToLastDot)
            + pageSuffix(in.page) + outputExtension(settings.cboPhotoFormat);
        return { folder + safeFileName(name), {} };
    }
    const std::optional<QString> name = buildCustomName(settings, in);
    if (!name)
        return {
            {},
            QStringLiteral("The date of %1 cannot be read for its output name.").arg(in.sourcePath)
        };
    return { folder + *name, {} };
}

SameNamePolicy sameNamePolicy(const JobSettings& settings)
{
    return settings.cboSameName == 1 ? SameNamePolicy::Replace : SameNamePolicy::AddNumber;
}

QString numberedName(const QString& path, int number)
{
    const QString folder = folderPartOf(path);
    const QString name = path.mid(folder.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString tag = QLatin1Char('_') + QString::number(number);
    return dot <= 0 ? path + tag : folder + name.left(dot) + tag + name.mid(dot);
}

QString applyCaseOption(const JobSettings& settings, const QString& path)
{
    if (!settings.chkCases)
        return path;
    const QString folder = folderPartOf(path);
    const QString name = path.mid(folder.size());
    return folder + (settings.cboCases == 1 ? name.toUpper() : name.toLower());
}

} // namespace kelbrin
