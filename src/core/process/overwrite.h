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

// The questions below are worded in the language of the translation the
// application installed (the window's); the command line installs none.
//
// "Image <path> already exists." and "Do you want to overwrite it?" on two lines.
QString overwriteMessage(const QString& outputPath);
// The question about an output that is its own source photo: "Image <path> is
// the source photo itself." and "Do you want to replace it with its output?".
QString sourceOverwriteMessage(const QString& outputPath);

// The question about an output that is another photo of the list: "Image
// <path> is photo 3 of the list." and "Do you want to replace it with the
// output of another photo?".
QString listPhotoOverwriteMessage(const QString& outputPath, int photoNumber);
// The question about a file an earlier photo of the same run wrote: "Image
// <path> was written by this run, for <source>." and "Do you want to
// overwrite it?".
QString writtenByRunMessage(const QString& outputPath, const QString& earlierSource);

// The answer to the question asked once before a run that does not prompt,
// when outputs would replace photos of the list (their own or others).
enum class SourceReplacement { Replace, Skip, Cancel };
// "3 photos of the list would be replaced by outputs. Replace them?"
QString sourceReplacementQuestion(int photos);
// The reason of a source photo kept: "output is the source photo".
QString keptSourceReason();
// The reason of another photo of the list kept: "output is photo 3 of the list".
QString keptListPhotoReason(int photoNumber);
// Where photos of the list get one output name and no question is asked:
// the photos whose file a later photo replaces are not written, and say so
// ("replaced by the output of <later>, which gets the same name"); when
// existing files are kept, the later ones say which earlier one keeps it.
QString replacedByLaterReason(const QString& laterSource);
QString keptForEarlierReason(const QString& earlierSource);
// The reason a shard gives for a photo whose output name a photo of another
// shard writes: "another photo of the list writes this name".
QString sharedNameReason();

// Answers the question for one existing output file. The window answers on
// the GUI thread while the run waits; the command line answers from its
// option or the terminal. Called on the run's thread.
class OverwriteResolver {
public:
    virtual ~OverwriteResolver() = default;
    virtual OverwriteAnswer ask(const QString& outputPath, const QString& message) = 0;
    // The same question about an output that is its own source photo; only an
    // explicit yes replaces it.
    virtual OverwriteAnswer askAboutSource(const QString& outputPath, const QString& message)
    {
        return ask(outputPath, message);
    }
    // Asked once before a run that does not prompt, when `photos` photos would
    // be replaced by their outputs. Keeps them unless told otherwise.
    virtual SourceReplacement replaceSources(int photos)
    {
        (void)photos;
        return SourceReplacement::Skip;
    }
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
    // An output that is its own source photo is asked about with its own
    // question, and only answers given to that question (or a standing "Skip
    // All") decide for sources: an earlier "Yes All" about other files does not.
    // `question` replaces the usual question's text when given.
    OverwriteDecision decide(bool promptOn, bool exists, const QString& outputPath,
        OverwriteResolver& resolver, bool isSource = false, const QString& question = {});

    // The standing answer: empty, "Yes All" or "Skip All".
    QString standing() const;
    void reset()
    {
        m_standing.reset();
        m_sourceStanding.reset();
    }

private:
    std::optional<OverwriteAnswer> m_standing;
    std::optional<OverwriteAnswer> m_sourceStanding;
};

// True when a later page of a single-document source is skipped because of
// the answer kept for its photo.
bool skipsLaterPages(const std::optional<OverwriteAnswer>& photoAnswer);

} // namespace kelbrin
