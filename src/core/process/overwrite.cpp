#include "core/process/overwrite.h"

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
    for (OverwriteAnswer a : { OverwriteAnswer::Yes, OverwriteAnswer::YesAll, OverwriteAnswer::Skip,
             OverwriteAnswer::SkipAll, OverwriteAnswer::Abort }) {
        if (text == overwriteAnswerText(a))
            return a;
    }
    return std::nullopt;
}

QString overwriteMessage(const QString& outputPath)
{
    return QStringLiteral("Image ") + outputPath + QStringLiteral(" already exists.\n")
        + QStringLiteral("Do you want to overwrite it?");
}

OverwriteDecision OverwriteState::decide(
    bool promptOn, bool exists, const QString& outputPath, OverwriteResolver& resolver)
{
    OverwriteDecision decision;
    if (!promptOn || !exists)
        return decision;
    OverwriteAnswer answer;
    if (m_standing) {
        answer = *m_standing;
    } else {
        answer = resolver.ask(outputPath, overwriteMessage(outputPath));
        if (answer == OverwriteAnswer::YesAll || answer == OverwriteAnswer::SkipAll)
            m_standing = answer;
    }
    decision.given = answer;
    decision.skip = answer != OverwriteAnswer::Yes && answer != OverwriteAnswer::YesAll;
    decision.abort = answer == OverwriteAnswer::Abort;
    return decision;
}

QString OverwriteState::standing() const
{
    return m_standing ? overwriteAnswerText(*m_standing) : QString();
}

bool skipsLaterPages(const std::optional<OverwriteAnswer>& photoAnswer)
{
    return photoAnswer == OverwriteAnswer::Skip || photoAnswer == OverwriteAnswer::SkipAll
        || photoAnswer == OverwriteAnswer::Abort;
}

} // namespace kelbrin
