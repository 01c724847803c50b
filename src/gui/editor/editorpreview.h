#pragma once
// The filter editor's preview computations. The photo is opened once (the
// first page of a PDF), at display size and at full size, and kept in
// memory; each request applies one filter entry to a fresh copy of it
// through the dispatcher the processing run uses, so that sizes and
// placements are those of the run, and then makes a rendering that fits the
// display: first on the display-size copy (a result with `exact` false),
// then on the full-size photo. Settings never accumulate.
//
// The work runs off the GUI thread, one computation at a time, in the order
// requested. A newer request supersedes the older ones: a running computation
// stops at its next filter pass, one not yet started is dropped unread, and
// only the newest result is delivered. release() forgets the photo; whatever
// is still running then ends without effect, so the window may close at any
// moment. Created and used on the GUI thread; signals arrive there.
#include "core/app/result.h"
#include "core/filters/filterentry.h"

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace kelbrin::gui::editor {

struct EditorRendering {
    // Whether the photo could be read and rendered, and why not. A rendering
    // made for nothing (the photo was let go) fails with no sentence: there is
    // nothing to show and nothing to say.
    Outcome rendered = Outcome::failure({}, FailureKind::Cancelled);
    bool ok() const { return static_cast<bool>(rendered); }
    QImage image; // RGB888, fitting the rendering size, never enlarged
    QSize fullSize; // the size of the image it shows
    bool exact = true; // false: computed on a display-size copy, the exact one follows
};

class EditorPreview : public QObject {
    Q_OBJECT
public:
    explicit EditorPreview(QObject* parent = nullptr);
    ~EditorPreview() override;

    // Opens the photo at `path` (after releasing the previous one), with the
    // chain's entries `before` the one edited applied to it: that rendering
    // arrives through opened() (a quick look first where there are such
    // entries, then the exact one through originalExact()). Each request
    // applies its entry after them.
    void open(
        const QString& path, const QSize& renderingSize, const QList<FilterEntry>& before = {});
    // Applies the entry (display name, value string) to a copy of the photo;
    // returns the request's ticket, 0 when no photo is open.
    quint64 request(const QString& displayName, const QString& value);
    // Forgets the photo and every pending request; nothing more is delivered.
    void release();

    bool hasPhoto() const { return m_session != nullptr; }
    // True from a request (or open) until its answer is back, delivered or not.
    bool isBusy() const { return m_pending > 0; }
    // How many computations were requested since the photo was opened.
    int requestCount() const { return m_requests; }

    struct Session;

Q_SIGNALS:
    void opened(const kelbrin::gui::editor::EditorRendering& original);
    // The photo after the entries before, computed at full size (only when
    // there are such entries: otherwise opened() was exact already).
    void originalExact(const kelbrin::gui::editor::EditorRendering& original);
    // Pass `pass` of `passes` of a repeat-count entry of the newest request is done.
    void passDone(quint64 ticket, int pass, int passes);
    void computed(quint64 ticket, const kelbrin::gui::editor::EditorRendering& result);

private:
    std::shared_ptr<Session> m_session;
    int m_pending = 0;
    int m_requests = 0;
};

} // namespace kelbrin::gui::editor

Q_DECLARE_METATYPE(kelbrin::gui::editor::EditorRendering)
