/*
 * Words the overwrite questions and the reasons given for outputs left unwritten. It also keeps,
 * across one run, the standing answers that OverwriteState::decide uses instead of asking again.
 * Answers round-trip through fixed English texts, and a Yes All or Skip All is remembered
 * separately for outputs that are their own source.
 */
#include "core/process/overwrite.h"

#include <QCoreApplication>

namespace kelbrin {

QString overwriteAnswerText(OverwriteAnswer answer)
{
    switch (answer) {
    case OverwriteAnswer::Yes:
        return QStringLiteral("Yes");
    case OverwriteAnswer::YesAll:
        return QStringLiteral("Yes All");
    case OverwriteAnswer::Skip:
        return QStringLiteral("Skip");
    case OverwriteAnswer::SkipAll:
        return QStringLiteral("Skip All");
    case OverwriteAnswer::Abort:
        return QStringLiteral("Abort");
    }
    return {};
}

std::optional<OverwriteAnswer> parseOverwriteAnswer(const QString& text)
{
    // Matches the texts exactly, case included; any other text gives nullopt.
    for (OverwriteAnswer a : { OverwriteAnswer::Yes, OverwriteAnswer::YesAll, OverwriteAnswer::Skip,
             OverwriteAnswer::SkipAll, OverwriteAnswer::Abort }) {
        if (text == overwriteAnswerText(a))
            return a;
    }
    return std::nullopt;
}

// The questions are worded in the language of the translation installed: the
// window's; the command line installs none and asks in English.
QString overwriteMessage(const QString& outputPath)
{
    return QCoreApplication::translate(
        "kelbrin::Overwrite", "Image %1 already exists.\nDo you want to overwrite it?")
        .arg(outputPath);
}

QString sourceOverwriteMessage(const QString& outputPath)
{
    return QCoreApplication::translate("kelbrin::Overwrite",
        "Image %1 is the source photo itself.\nDo you want to replace it with its output?")
        .arg(outputPath);
}

QString listPhotoOverwriteMessage(const QString& outputPath, int photoNumber)
{
    return QCoreApplication::translate("kelbrin::Overwrite",
        "Image %1 is photo %2 of the list.\nDo you want to replace it with the output of "
        "another photo?")
        .arg(outputPath, QString::number(photoNumber));
}

QString writtenByRunMessage(const QString& outputPath, const QString& earlierSource)
{
    return QCoreApplication::translate("kelbrin::Overwrite",
        "Image %1 was written by this run, for %2.\nDo you want to overwrite it?")
        .arg(outputPath, earlierSource);
}

QString sourceReplacementQuestion(int photos)
{
    // Exactly one photo gets the singular sentence; 0 or more than 1 get the plural.
    if (photos == 1)
        return QStringLiteral("1 photo of the list would be replaced by an output. Replace it?");
    return QStringLiteral("%1 photos of the list would be replaced by outputs. Replace them?")
        .arg(photos);
}

QString keptSourceReason()
{
    return QStringLiteral("output is the source photo");
}

QString keptListPhotoReason(int photoNumber)
{
    return QStringLiteral("output is photo %1 of the list").arg(photoNumber);
}

QString replacedByLaterReason(const QString& laterSource)
{
    return QStringLiteral("replaced by the output of %1, which gets the same name")
        .arg(laterSource);
}

QString keptForEarlierReason(const QString& earlierSource)
{
    return QStringLiteral("the output of %1 has this name and is kept").arg(earlierSource);
}

QString sharedNameReason()
{
    return QStringLiteral("another photo of the list writes this name");
}

OverwriteDecision OverwriteState::decide(bool promptOn, bool exists, const QString& outputPath,
    OverwriteResolver& resolver, bool isSource, const QString& question)
{
    OverwriteDecision decision;
    // With prompting off, or no file to overwrite, the decision is returned as constructed,
    // without asking.
    if (!promptOn || !exists)
        return decision;
    // A source output has its own standing answer, unless Skip All was given for ordinary outputs,
    // which then covers sources too.
    std::optional<OverwriteAnswer>& standing
        = isSource && m_standing != OverwriteAnswer::SkipAll ? m_sourceStanding : m_standing;
    OverwriteAnswer answer;
    if (standing) {
        answer = *standing;
    } else {
        // An empty question falls back to the standard message for the case.
        answer = isSource ? resolver.askAboutSource(
                     outputPath, question.isEmpty() ? sourceOverwriteMessage(outputPath) : question)
                          : resolver.ask(outputPath,
                              question.isEmpty() ? overwriteMessage(outputPath) : question);
        // Only Yes All and Skip All are remembered; after Yes, Skip or Abort, the next output is
        // asked about again.
        if (answer == OverwriteAnswer::YesAll || answer == OverwriteAnswer::SkipAll)
            standing = answer;
    }
    decision.given = answer;
    // Skip, Skip All and Abort all skip; only Abort also aborts.
    decision.skip = answer != OverwriteAnswer::Yes && answer != OverwriteAnswer::YesAll;
    decision.abort = answer == OverwriteAnswer::Abort;
    return decision;
}

QString OverwriteState::standing() const
{
    // Empty when no Yes All or Skip All has been given for ordinary outputs.
    return m_standing ? overwriteAnswerText(*m_standing) : QString();
}

bool skipsLaterPages(const std::optional<OverwriteAnswer>& photoAnswer)
{
    // No answer for the photo means its later pages are not skipped.
    return photoAnswer == OverwriteAnswer::Skip || photoAnswer == OverwriteAnswer::SkipAll
        || photoAnswer == OverwriteAnswer::Abort;
}

} // namespace kelbrin
