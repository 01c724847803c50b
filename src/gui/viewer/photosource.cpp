/*
 * Fills a PhotoPreview for one page of a photo file, stopping at the first step that fails and
 * leaving the reason in error. It checks that the file exists, inspects the photo for its size and
 * page count and, only when a maximum size is given, renders it through the imaging boundary and
 * converts the pixels with toQImage. Every exit after the file check carries the file's size and
 * modification time.
 */
#include "gui/viewer/photosource.h"

#include "core/imaging/render.h"
#include "gui/viewer/imageconvert.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kelbrin::gui {

namespace {

// The engine's words for a file it has no decoder for, in the photo page's.
QString readable(const QString& reason)
{
    // The reason is matched on the engine's text, so only that one reason is reworded; every other
    // reason is shown as the engine gave it.
    if (reason.contains(QLatin1String("not in a known format")))
        return QCoreApplication::translate(
            "kelbrin::gui::ImageViewer", "The file is not a photo in a format that can be read.");
    return reason;
}

} // namespace

PhotoPreview loadPreview(const QString& path, int page, const QSize& maxSize)
{
    PhotoPreview preview;
    const QFileInfo info(path);
    preview.fileExists = info.isFile();
    // A missing file leaves the size and time unset, which fileExists being false signals.
    if (!preview.fileExists) {
        preview.error
            = QCoreApplication::translate("kelbrin::gui::ImageViewer", "The file does not exist.");
        return preview;
    }
    preview.fileSize = info.size();
    preview.lastModified = info.lastModified();

    const Result<imaging::PhotoFacts> facts = imaging::inspectPhoto(path);
    if (!facts) {
        preview.error = readable(facts.reason());
        return preview;
    }
    preview.pageCount = facts->pages;
    // An empty maxSize stops after the header: the preview counts as opened, with its full size
    // and page count but no image.
    if (maxSize.isEmpty()) {
        preview.fullSize = facts->size;
        preview.opened = true;
        return preview;
    }
    // the loaders and the conversion of the run, decoded small where the
    // display allows it
    imaging::RenderRequest request;
    request.path = path;
    // A negative page number is read as the first page.
    request.page = std::max(0, page);
    request.maxSize = maxSize;
    const Result<imaging::Rendering> rendering = imaging::render(request);
    if (!rendering) {
        preview.error = readable(rendering.reason());
        return preview;
    }
    // Once a rendering is made, the full size is taken from it rather than from the inspection.
    preview.fullSize = rendering->photoSize;
    preview.image = toQImage(rendering->pixels);
    // A rendering that converts to a null QImage counts as a failure, so when an image was asked
    // for, opened is true only with an image.
    if (preview.image.isNull()) {
        preview.error = QCoreApplication::translate(
            "kelbrin::gui::ImageViewer", "The photo could not be rendered.");
        return preview;
    }
    preview.opened = true;
    return preview;
}

} // namespace kelbrin::gui
