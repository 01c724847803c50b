/*
 * Keeps one open document's path, page count and PDF information texts, and renders a page through
 * engine::load into the shared ImageRegistry. The registry handle of that rendered page is held in
 * m_rendered until the next render, clear or close. viewerDisplayFile closes first, inspects the
 * file, then renders page 1. viewerDisplayImage instead points m_shown at a caller's handle
 * without owning it. The public operations record their outcome in m_status, and exceptions become
 * StatusGenericError.
 */
#include "core/platform/viewer.h"

#include "core/platform/imageregistry.h"
#include "core/platform/imaging.h"
#include "engine/load.h"

#include <QFile>

#include <exception>

namespace kelbrin::platform {

ViewerModel::~ViewerModel()
{
    dropRendered();
}

bool ViewerModel::fail(qint32 status, const QString& message)
{
    m_status = status;
    m_message = message;
    return false;
}

// Only the owned rendered page is released; m_shown is just forgotten because that handle stays
// the caller's. Zeroing both makes viewerImageHandle return 0 afterwards.
void ViewerModel::dropRendered()
{
    if (m_rendered)
        ImageRegistry::instance().release(m_rendered);
    m_rendered = 0;
    m_shown = 0;
}

void ViewerModel::viewerDisplayFile(const QString& path)
{
    // Closing first means a failed open leaves no document: m_path is empty, so a later
    // viewerDisplayPage reports StatusNoImage.
    viewerClose();
    try {
        // QFile::encodeName gives the path in the local 8-bit file-name encoding, carried to the
        // engine as a std::string.
        const std::string file = QFile::encodeName(path).toStdString();
        auto info = engine::inspect(file);
        if (!info) {
            fail(StatusCannotOpen, QString::fromStdString(info.error()));
            return;
        }
        m_path = file;
        m_pages = info->pages;
        m_title = QString::fromStdString(info->title);
        m_author = QString::fromStdString(info->author);
        m_subject = QString::fromStdString(info->subject);
        m_keywords = QString::fromStdString(info->keywords);
        m_creator = QString::fromStdString(info->creator);
        // A failure to render page 1 is recorded by viewerDisplayPage, but the document stays open
        // with its path, page count and information texts.
        viewerDisplayPage(1);
    } catch (const std::exception& e) {
        fail(StatusGenericError, QString::fromUtf8(e.what()));
    } catch (...) {
        fail(StatusGenericError, QStringLiteral("unexpected failure"));
    }
}

void ViewerModel::viewerDisplayImage(qint32 handle)
{
    // The rendered page is dropped before the handle is checked, so a handle naming no image still
    // leaves nothing shown.
    dropRendered();
    if (!ImageRegistry::instance().image(handle)) {
        fail(StatusNoImage, QStringLiteral("the handle names no image"));
        return;
    }
    m_shown = handle;
    m_status = StatusOk;
    m_message.clear();
}

void ViewerModel::viewerDisplayPage(qint32 page)
{
    if (m_path.empty()) {
        fail(StatusNoImage, QStringLiteral("no document is open"));
        return;
    }
    // Pages are 1-based here and 0-based for the engine: page 3 of 5 loads options.page 2.
    if (page < 1 || page > m_pages) {
        fail(StatusInvalidParameter,
            QStringLiteral("there is no page %1 of %2").arg(page).arg(m_pages));
        return;
    }
    try {
        engine::LoadOptions options;
        options.page = page - 1;
        auto loaded = engine::load(m_path, options);
        if (!loaded) {
            fail(StatusCannotOpen, QString::fromStdString(loaded.error()));
            return;
        }
        // The old render is released only after the new page has loaded, so a failed load keeps
        // the previous page shown.
        dropRendered();
        HeldImage held;
        held.image = *loaded;
        held.sourcePath = m_path;
        held.pages = m_pages;
        held.page = page - 1;
        // The registry now owns the image; viewerImageHandle prefers m_rendered over m_shown,
        // which dropRendered has just zeroed.
        m_rendered = ImageRegistry::instance().addImage(std::move(held));
        m_status = StatusOk;
        m_message.clear();
    } catch (const std::exception& e) {
        fail(StatusGenericError, QString::fromUtf8(e.what()));
    } catch (...) {
        fail(StatusGenericError, QStringLiteral("unexpected failure"));
    }
}

void ViewerModel::viewerClear()
{
    dropRendered();
    // Only the status is reset: m_message keeps any earlier text, and the path and page count stay
    // so viewerDisplayPage can render again.
    m_status = StatusOk;
}

void ViewerModel::viewerClose()
{
    dropRendered();
    m_path.clear();
    m_pages = 0;
    m_title.clear();
    m_author.clear();
    m_subject.clear();
    m_keywords.clear();
    m_creator.clear();
    m_status = StatusOk;
    m_message.clear();
}

} // namespace kelbrin::platform
