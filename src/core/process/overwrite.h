#pragma once
// The overwrite decision of a run: whether an existing output file is
// replaced, kept, or ends the run, with the standing answers "Yes All" and
// "Skip All" that last for one run.
#include <QString>

#include <optional>

namespace kelbrin {

enum class OverwriteAnswer { Yes, YesAll, Skip, SkipAll, Abort };

// "Yes", "Yes All", "Skip", "Skip All", "Abort".
QString overwriteAnswerText(OverwriteAnswer answer);
std::optional<OverwriteAnswer> parseOverwriteAnswer(const QString& text);

// "Image <path> already exists." and "Do you want to overwrite it?" on two lines.
QString overwriteMessage(const QString& outputPath);

// Answers the question for one existing output file. The window answers on
// the GUI thread while the run waits; the command line answers from its
// option or the terminal. Called on the run's thread.
class OverwriteResolver {
public:
    virtual ~OverwriteResolver() = default;
    virtual OverwriteAnswer ask(const QString& outputPath, const QString& message) = 0;
};

struct OverwriteDecision {
    bool skip = false;
    bool abort = false; // the run stops after this photo
    std::optional<OverwriteAnswer> given; // the answer that decided, asked or standing
};

// The standing answer of one run. Not thread-safe: owned by the run's decider.
class OverwriteState {
public:
    // Decides for one file. Nothing is asked unless prompting is on and the
    // file exists; a standing "Yes All" or "Skip All" answers without asking.
    OverwriteDecision decide(
        bool promptOn, bool exists, const QString& outputPath, OverwriteResolver& resolver);

    // The standing answer: empty, "Yes All" or "Skip All".
    QString standing() const;
    void reset() { m_standing.reset(); }

private:
    std::optional<OverwriteAnswer> m_standing;
};

// True when a later page of a single-document source is skipped because of
// the answer kept for its photo.
bool skipsLaterPages(const std::optional<OverwriteAnswer>& photoAnswer);

} // namespace kelbrin
