#pragma once
// Loads previews off the GUI thread. Each request supersedes the ones before
// it: only the newest result is delivered, and requests that have not started
// when a newer one arrives are dropped unread.
//
// Created and used on the GUI thread; results arrive there through queued calls.
#include "gui/viewer/photosource.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace kelbrin::gui {

class PreviewLoader : public QObject {
    Q_OBJECT
public:
    explicit PreviewLoader(QObject* parent = nullptr);
    ~PreviewLoader() override;

    // Starts loading page `page` of `path`, rendered to fit maxSize; returns
    // the request's ticket.
    quint64 request(const QString& path, int page, const QSize& maxSize);
    // Forgets every pending request; none of them will be delivered.
    void cancel();
    // The ticket of the newest request, 0 before the first.
    quint64 latestTicket() const { return m_latest->load(); }
    bool isBusy() const { return m_pending > 0; }

Q_SIGNALS:
    void loaded(quint64 ticket, const QString& path, const kelbrin::gui::PhotoPreview& preview);

private:
    std::shared_ptr<std::atomic<quint64>> m_latest;
    int m_pending = 0;
};

} // namespace kelbrin::gui
