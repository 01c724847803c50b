/*
 * Turns a job into INI text and reads it back. Writer gathers values into an IniDocument and keeps
 * the first value that cannot be stored as its outcome. projectFileText writes the photos, the
 * counter, date and time settings, the filter chain, the remaining sections and then each further
 * output in a section of its own, and writeProject saves that text through writeFileAtomically.
 * readProject reads the same keys back, ends each list at its first empty key and stops at the
 * first setting that cannot be applied, naming it in stoppedAt. Each further output starts as a
 * copy of the first output's settings, so keys its section lacks keep the first output's values.
 */
#include "core/project/projectfile.h"

#include "core/ini/inidocument.h"
#include "core/ini/inifile.h"

#include <QFileInfo>

#include <cstring>

namespace kelbrin {

namespace {

const QString kPhotoSection = QStringLiteral("AddPhoto");
const QString kExtrasSection = QStringLiteral("Extras");
// what the user calls an output, beside its settings
const QString kOutputNameKey = QStringLiteral("txtOutputName");

// The section of a further output: "Output2", "Output3" ...
QString outputSection(int index)
{
    // The index counts outputs from 0 and the section counts from 1: index 1 gives "Output2",
    // index 2 gives "Output3". The first output (index 0) has no section of its own.
    return QStringLiteral("Output%1").arg(index + 1);
}

QString photoKey(int i)
{
    // The index comes before the word: photoKey(3) gives "3lvPhoto".
    return QString::number(i) + QStringLiteral("lvPhoto");
}
// Collects the project's values. m_written starts as a success and becomes a failure at the first
// value the document refuses; later values are still added, and projectFileText checks the outcome
// only once every value has been tried.
class Writer {
public:
    bool add(const QString& section, const QString& key, const QString& value)
    {
        if (m_doc.setValue(section, key, value))
            return true;
        if (m_written) // the first value that cannot be stored is the one told
            m_written = Outcome::failure(
                QStringLiteral("The value of %1 in [%2] cannot be stored in a project file: "
                               "it holds a line break.")
                    .arg(key, section));
        return false;
    }
    void addSettings(const JobSettings& settings, const char* section)
    {
        // Table entries without a section, or with another section, are passed over; the match
        // compares C strings.
        for (const SettingSpec& spec : jobSettingsTable()) {
            if (!spec.section || std::strcmp(spec.section, section) != 0)
                continue;
            const QString value = encodeSetting(settings, spec);
            // A setting marked writtenWhenUsed is left out while its encoded value equals its
            // absentText. For the Extras section, readProject turns a missing key back into
            // absentText.
            if (spec.writtenWhenUsed && value == QLatin1String(spec.absentText))
                continue;
            add(QLatin1String(section), QLatin1String(spec.key), value);
        }
    }
    // A further output: every key of the first output's, in its own section.
    void addOutput(const JobSettings& settings, int index)
    {
        // encodeSetting reads the output through the `output` member, so a copy with the further
        // output moved into that place lets the same table write it.
        JobSettings one = settings;
        one.output = settings.outputAt(index);
        const QString section = outputSection(index);
        add(section, kOutputNameKey, one.output.name);
        for (const SettingSpec& spec : jobSettingsTable()) {
            if (isOutputSetting(spec))
                add(section, QLatin1String(spec.key), encodeSetting(one, spec));
        }
    }
    const IniDocument& doc() const { return m_doc; }
    const Outcome& written() const { return m_written; }

private:
    IniDocument m_doc;
    Outcome m_written;
};

} // namespace

Result<QByteArray> projectFileText(const Job& job)
{
    Writer w;
    int i = 0;
    for (const PhotoEntry& photo : job.photos)
        w.add(kPhotoSection, photoKey(i++), QLatin1Char(' ') + photo.path);
    w.add(kPhotoSection, photoKey(i), QString());

    // Counter, date and time come before the filter chain, in the header's section order.
    w.addSettings(job.settings, "frmCounter");
    w.addSettings(job.settings, "frmDate");
    w.addSettings(job.settings, "frmTime");

    int j = 0;
    for (const FilterEntry& entry : job.chain)
        w.add(kFilterSection, filterLineKey(j++), toFilterLine(entry));
    // An empty line after the last entry ends the chain, as the empty photo key ends the list.
    w.add(kFilterSection, filterLineKey(j), QString());

    for (const char* section : { "Rename", "Resize", "Output", "Format", "Extras" })
        w.addSettings(job.settings, section);
    // a name given to the first output; a job of one unnamed output is
    // written as it always was
    if (!job.settings.output.name.isEmpty())
        w.add(kExtrasSection, kOutputNameKey, job.settings.output.name);
    for (int index = 1; index < job.settings.outputCount(); ++index)
        w.addOutput(job.settings, index);

    // One value that could not be stored fails the whole text, keeping the reason and kind of the
    // first such value.
    if (!w.written())
        return Result<QByteArray>::failure(w.written().reason(), w.written().kind());
    return w.doc().serialize();
}

Outcome writeProject(const QString& path, const Job& job)
{
    const Result<QByteArray> text = projectFileText(job);
    if (!text)
        return Outcome::failure(text.reason());
    // The file is replaced only through writeFileAtomically; its reason is prefixed with the path.
    if (const Outcome written = writeFileAtomically(path, *text); !written)
        return Outcome::failure(QStringLiteral("The project could not be written to %1: %2")
                                    .arg(path, written.reason()));
    return {};
}

ProjectReadResult readProject(const QString& path, Job& job, const ProjectReadCallbacks& callbacks)
{
    // Each wrapper makes its callback optional: with no callback set, progress and yield do
    // nothing.
    const auto progress = [&](int value) {
        if (callbacks.progress)
            callbacks.progress(value);
    };
    const auto yield = [&] {
        if (callbacks.yield)
            callbacks.yield();
    };
    const auto exists = [&](const QString& photo) {
        // With no photoExists callback, a photo counts as found only when its path is a regular
        // file.
        return callbacks.photoExists ? callbacks.photoExists(photo) : QFileInfo(photo).isFile();
    };

    progress(0);
    const IniFileView file(path, callbacks.missingFile);
    progress(10);

    ProjectReadResult result;
    // The list ends at the first empty value, so a gap in the indices hides every later photo. A
    // missing photo is always named in the result but joins the job only with keepMissingPhotos.
    for (int i = 0;; ++i) {
        const QString value = file.keyValue(kPhotoSection, photoKey(i));
        if (value.isEmpty())
            break;
        const bool found = exists(value);
        if (!found)
            result.missingPhotos.append(value);
        if (found || callbacks.keepMissingPhotos)
            job.photos.append(PhotoEntry::fromPath(value));
        yield();
    }
    progress(20);

    for (int i = 0;; ++i) {
        const QString line = file.keyValue(kFilterSection, filterLineKey(i));
        if (line.isEmpty())
            break;
        const std::optional<FilterEntry> entry = parseFilterLine(line);
        if (!entry) {
            // A line that does not parse ends the read with complete still false; the photos and
            // the entries before it stay in the job.
            result.stoppedAt = kFilterSection + QLatin1Char('/') + filterLineKey(i);
            return result;
        }
        job.chain.append(*entry);
        yield();
    }
    progress(30);

    JobSettings& settings = job.settings;
    // Further outputs come only from this file, so any the job held before are dropped.
    settings.moreOutputs.clear();
    // the first output's and the run's settings
    const bool read = visitSettingsInReadingOrder(
        [&](const SettingSpec& spec) {
            const QString section = QLatin1String(spec.section);
            const QString key = QLatin1String(spec.key);
            QString value = file.keyValue(section, key);
            // a project written before a value of the Extras section existed
            // keeps the behaviour it had: the value's meaning of its absence
            if (value.isEmpty() && section == kExtrasSection)
                value = QLatin1String(spec.absentText ? spec.absentText : spec.resetText);
            // applySetting refuses a value; the read ends here and later settings keep their
            // previous values.
            if (applySetting(settings, spec, value))
                return true;
            result.stoppedAt = section + QLatin1Char('/') + key;
            return false;
        },
        progress);
    if (!read)
        return result;
    // Read after the other settings of the first output.
    settings.output.name = file.keyValue(kExtrasSection, kOutputNameKey);

    // Further outputs, each in a section of its own. A key the section lacks
    // keeps the first output's value.
    for (int index = 1;; ++index) {
        const QString section = outputSection(index);
        // Sections are tried in a row: without Output3 the loop ends, and an Output4 is never
        // read.
        if (!file.hasSection(section))
            break;
        JobSettings one = settings;
        const bool outputRead = visitSettingsInReadingOrder(
            [&](const SettingSpec& spec) {
                if (!isOutputSetting(spec))
                    return true;
                const QString key = QLatin1String(spec.key);
                const QString value = file.keyValue(section, key);
                // An empty value is skipped rather than applied, so that key keeps the first
                // output's value copied into `one`.
                if (value.isEmpty() || applySetting(one, spec, value))
                    return true;
                result.stoppedAt = section + QLatin1Char('/') + key;
                return false;
            },
            {});
        if (!outputRead)
            return result;
        one.output.name = file.keyValue(section, kOutputNameKey);
        // Only the output part of the copy is kept; the run's settings stay those of the first
        // output.
        settings.moreOutputs.append(one.output);
    }
    // Reached only when the photos, the chain, every setting and every output section were read.
    result.complete = true;
    return result;
}

} // namespace kelbrin

namespace kelbrin {

std::optional<QString> projectFromCommandLine(const QString& argument)
{
    QString path = argument.trimmed();
    // Quotes are removed only when both ends carry one, after trimming: "\"My job.kbpj\"" becomes
    // My job.kbpj, while a lone quote is kept.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    // The ending is compared in any case, so ".KBPJ" is accepted too.
    if (path.isEmpty() || !path.endsWith(QLatin1String(".kbpj"), Qt::CaseInsensitive))
        return std::nullopt;
    return path;
}

} // namespace kelbrin
