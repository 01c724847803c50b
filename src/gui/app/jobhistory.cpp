#include "gui/app/jobhistory.h"

#include "gui/app/mainwindow.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

namespace kelbrin::gui {

namespace {

// Steps kept; the oldest go first.
constexpr int kUndoLimit = 100;

// The photo lists hold the same photos in the same order (the run's statuses
// are not part of the job).
bool samePhotos(const QList<PhotoEntry>& a, const QList<PhotoEntry>& b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true; // one shared list
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].path != b[i].path || a[i].name != b[i].name || a[i].format != b[i].format)
            return false;
    return true;
}

bool sameJob(const Job& a, const Job& b)
{
    return a.chain == b.chain && a.settings == b.settings && samePhotos(a.photos, b.photos);
}

// Every stored setting of the job as "output/key" -> value, each output's
// settings under its own number.
QHash<QString, QString> settingValues(const JobSettings& settings)
{
    QHash<QString, QString> values;
    const QList<OutputSpec> outputs = settings.outputs();
    for (const SettingSpec& spec : jobSettingsTable()) {
        if (!spec.section)
            continue;
        if (!isOutputSetting(spec)) {
            values.insert(QString::fromLatin1(spec.key), encodeSetting(settings, spec));
            continue;
        }
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            JobSettings one = settings;
            one.output = outputs[i];
            values.insert(QString::number(i) + QLatin1Char('/') + QLatin1String(spec.key),
                encodeSetting(one, spec));
        }
    }
    return values;
}

// The one typed or slid setting the change altered: changes of it in a row
// make one step. "" when the change altered anything else, or more than one
// setting, or a list, a check box or a radio (each choice a step of its own).
QString typedSettingChanged(const Job& before, const Job& after)
{
    if (before.chain != after.chain || !samePhotos(before.photos, after.photos)
        || before.settings.outputs().size() != after.settings.outputs().size())
        return {};
    const QHash<QString, QString> a = settingValues(before.settings);
    const QHash<QString, QString> b = settingValues(after.settings);
    QString changed;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (b.value(it.key()) == it.value())
            continue;
        if (!changed.isEmpty())
            return {};
        changed = it.key();
    }
    const SettingSpec* spec
        = findSetting(changed.section(QLatin1Char('/'), -1).toLatin1().constData());
    if (!spec
        || (spec->encoding != SettingEncoding::Text && spec->encoding != SettingEncoding::Slider))
        return {};
    return changed;
}

QString changeText(const Job& before, const Job& after)
{
    if (!samePhotos(before.photos, after.photos))
        return JobHistory::tr("Photos");
    if (before.chain != after.chain)
        return JobHistory::tr("Filter Chain");
    return JobHistory::tr("Output Settings");
}

class JobChange : public QUndoCommand {
public:
    JobChange(JobHistory& history, JobState before, JobState after, quint64 event)
        : QUndoCommand(changeText(before.job, after.job))
        , m_history(history)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_event(event)
        , m_setting(typedSettingChanged(m_before.job, m_after.job))
    {
    }

    void undo() override { m_history.restore(m_before); }
    void redo() override
    {
        if (m_done) // pushed after the change was made: nothing to do yet
            m_history.restore(m_after);
        m_done = true;
    }
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const JobChange*>(other);
        const bool sameEvent = next->m_event == m_event;
        const bool sameSetting = !m_setting.isEmpty() && next->m_setting == m_setting;
        if (!sameEvent && !sameSetting)
            return false;
        m_after = next->m_after;
        if (!sameSetting)
            m_setting.clear();
        setText(changeText(m_before.job, m_after.job));
        // typed and typed back: no step at all
        setObsolete(sameJob(m_before.job, m_after.job));
        return true;
    }

private:
    JobHistory& m_history;
    JobState m_before;
    JobState m_after;
    quint64 m_event;
    QString m_setting;
    bool m_done = false;
};

} // namespace

JobHistory::JobHistory(MainWindow& window)
    : QObject(&window)
    , m_window(window)
    , m_stack(new QUndoStack(this))
{
    m_stack->setUndoLimit(kUndoLimit);
    connect(m_stack, &QUndoStack::cleanChanged, this,
        [this](bool clean) { Q_EMIT modifiedChanged(!clean); });
}

JobHistory::~JobHistory() = default;

void JobHistory::record()
{
    if (m_restoring)
        return;
    recordNow();
    if (m_lookAgainQueued)
        return;
    m_lookAgainQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_lookAgainQueued = false;
        if (!m_restoring)
            recordNow();
        ++m_event;
    });
}

void JobHistory::recordNow()
{
    JobState now { m_window.currentJob(), m_window.shownOutput() };
    if (sameJob(now.job, m_recorded.job)) {
        m_recorded.shownOutput = now.shownOutput;
        return;
    }
    JobState before = std::exchange(m_recorded, now);
    m_stack->push(new JobChange(*this, std::move(before), std::move(now), m_event));
}

void JobHistory::markSaved()
{
    if (!m_restoring)
        recordNow();
    m_stack->setClean();
}

void JobHistory::restart()
{
    m_stack->clear();
    m_recorded = JobState { m_window.currentJob(), m_window.shownOutput() };
    ++m_event;
}

bool JobHistory::isModified() const
{
    return !m_stack->isClean();
}

void JobHistory::restore(const JobState& state)
{
    {
        const QScopedValueRollback restoring(m_restoring, true);
        m_window.setJobState(state);
    }
    m_recorded = JobState { m_window.currentJob(), m_window.shownOutput() };
    ++m_event; // a change after an undo is a step of its own
}

} // namespace kelbrin::gui
