/*
 * Puts a status-reporting imaging API over the engine library. Every operation ends in ok() or
 * fail(), which set m_status and m_message, so callers check the status after each call. Images
 * live in the ImageRegistry. The engine tracks one current handle in m_current: transforms read it
 * through current(), build a new image, and write it back with replaceCurrent. Multi-frame GIF and
 * multi-page TIFF documents are registry entries too, filled under the registry lock by
 * withDocument and copied out before writing. A PDF is assembled in m_pdf (begin, add images, open
 * pages, place images, end), and engine calls run inside guard so that exceptions become a status.
 */
#include "core/platform/imaging.h"

#include "core/platform/imageregistry.h"
#include "engine/convert.h"
#include "engine/load.h"
#include "engine/metadata.h"
#include "engine/resample.h"
#include "engine/save.h"

#include <QFile>

#include <cmath>
#include <exception>

namespace kelbrin::platform {

namespace {

// Converts to the 8-bit file-name encoding Qt uses for the file system, the form in which the
// engine takes paths as std::string.
std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Maps the caller's TIFF compression codes to the engine's enum. Any other code gives nullopt,
// which the save methods report as an invalid parameter.
std::optional<engine::TiffCompression> tiffCompression(qint32 code)
{
    switch (code) {
    case 2:
        return engine::TiffCompression::Lzw;
    case 3:
        return engine::TiffCompression::Fax3;
    case 4:
        return engine::TiffCompression::Fax4;
    case 5:
        return engine::TiffCompression::PackBits;
    case 6:
        return engine::TiffCompression::None;
    default:
        return std::nullopt;
    }
}

// Same for EXR codes. Only the listed single values are accepted, so a combined value such as 6
// gives nullopt.
std::optional<engine::ExrCompression> exrCompression(qint32 code)
{
    switch (code) {
    case 8:
        return engine::ExrCompression::Piz;
    case 1:
        return engine::ExrCompression::Float;
    case 2:
        return engine::ExrCompression::None;
    case 4:
        return engine::ExrCompression::Zip;
    case 16:
        return engine::ExrCompression::Pxr24;
    case 32:
        return engine::ExrCompression::B44;
    case 64:
        return engine::ExrCompression::Luminance;
    default:
        return std::nullopt;
    }
}

} // namespace

// Runs an operation body so that nothing escapes it.
template<class F> void ImagingEngine::guard(F&& body)
{
    // bad_alloc is caught before std::exception because it derives from it. Otherwise the second
    // handler would take it and report its what() text instead of "not enough memory".
    try {
        body();
    } catch (const std::bad_alloc&) {
        fail(StatusGenericError, std::string("not enough memory"));
    } catch (const std::exception& e) {
        fail(StatusGenericError, std::string(e.what()));
    } catch (...) {
        fail(StatusGenericError, std::string("unexpected failure"));
    }
}

ImagingEngine::ImagingEngine() = default;

// Only the current handle is released. Handles returned by cloneImage or the begin methods stay
// registered until they are released explicitly.
ImagingEngine::~ImagingEngine()
{
    if (m_current)
        ImageRegistry::instance().release(m_current);
}

// Each success clears the message, so the status and message describe the most recent call rather
// than building up over several calls.
bool ImagingEngine::ok()
{
    m_status = StatusOk;
    m_message.clear();
    return true;
}

bool ImagingEngine::fail(ImagingStatus status, const QString& message)
{
    m_status = status;
    m_message = message;
    return false;
}

bool ImagingEngine::fail(ImagingStatus status, const std::string& message)
{
    return fail(status, QString::fromStdString(message));
}

// Returns a copy of the current image. When m_current is 0, was released, names a document or
// holds a null image, it sets StatusNoImage and returns nullopt. It never calls ok(), so callers
// do that on success.
std::optional<engine::Image> ImagingEngine::current()
{
    std::optional<HeldImage> held = ImageRegistry::instance().image(m_current);
    if (!held || held->image.isNull()) {
        fail(StatusNoImage, QStringLiteral("there is no current image"));
        return std::nullopt;
    }
    return held->image;
}

// Only the image is swapped. sourcePath, pages and page stay as they were, so a later selectPage
// can still reload another page from the source file.
void ImagingEngine::replaceCurrent(const engine::Image& image)
{
    std::optional<HeldImage> held = ImageRegistry::instance().image(m_current);
    if (!held) {
        fail(StatusNoImage, QStringLiteral("there is no current image"));
        return;
    }
    held->image = image;
    ImageRegistry::instance().replaceImage(m_current, std::move(*held));
    ok();
}

// --- images ---------------------------------------------------------------------

qint32 ImagingEngine::loadImageFromFile(const QString& path)
{
    // 0 is the failure value because the registry never hands out 0.
    qint32 handle = 0;
    guard([&] {
        const std::string file = nativePath(path);
        auto loaded = engine::load(file);
        if (!loaded) {
            // The status comes from the error text: a message containing "too large" gives
            // StatusTooLarge, and any other gives StatusCannotOpen.
            const bool tooLarge = loaded.error().find("too large") != std::string::npos;
            fail(tooLarge ? StatusTooLarge : StatusCannotOpen, loaded.error());
            return;
        }
        HeldImage held;
        held.image = *loaded;
        held.sourcePath = file;
        // The page count comes from a separate inspect call. If that fails, the image still loads
        // and counts as one page.
        if (auto info = engine::inspect(file))
            held.pages = info->pages;
        handle = ImageRegistry::instance().addImage(std::move(held));
        // The new image becomes current. The handle that was current before stays registered.
        m_current = handle;
        ok();
    });
    return handle;
}

void ImagingEngine::adoptImageHandle(qint32 handle)
{
    guard([&] {
        std::optional<HeldImage> held = ImageRegistry::instance().image(handle);
        if (!held) {
            fail(StatusNoImage, QStringLiteral("the handle names no image"));
            return;
        }
        // The image is copied under a new handle rather than the given one being taken over, so
        // releasing the caller's handle later leaves the current image in place.
        m_current = ImageRegistry::instance().addImage(std::move(*held));
        ok();
    });
}

qint32 ImagingEngine::cloneImage(qint32 handle)
{
    qint32 copy = 0;
    guard([&] {
        std::optional<HeldImage> held = ImageRegistry::instance().image(handle);
        if (!held) {
            fail(StatusNoImage, QStringLiteral("the handle names no image"));
            return;
        }
        // The copy keeps sourcePath, pages and page, so pages can be selected on it separately.
        // m_current is not changed.
        copy = ImageRegistry::instance().addImage(std::move(*held));
        ok();
    });
    return copy;
}

void ImagingEngine::releaseImage(qint32 handle)
{
    if (!ImageRegistry::instance().release(handle)) {
        fail(StatusInvalidParameter, QStringLiteral("the handle names nothing"));
        return;
    }
    // Clearing m_current makes later operations fail with StatusNoImage instead of looking up a
    // number that allocate could hand out again.
    if (handle == m_current)
        m_current = 0;
    ok();
}

void ImagingEngine::closeImage()
{
    if (m_current)
        ImageRegistry::instance().release(m_current);
    m_current = 0;
    ok();
}

qint32 ImagingEngine::imageWidth()
{
    auto img = current();
    // The comma expression sets StatusOk before giving the width. On failure, current() has
    // already set StatusNoImage.
    return img ? (ok(), img->width()) : 0;
}

qint32 ImagingEngine::imageHeight()
{
    auto img = current();
    return img ? (ok(), img->height()) : 0;
}

// Works on any image handle, not only the current one, and leaves m_current alone.
qint32 ImagingEngine::pageCount(qint32 handle)
{
    std::optional<HeldImage> held = ImageRegistry::instance().image(handle);
    if (!held) {
        fail(StatusNoImage, QStringLiteral("the handle names no image"));
        return 0;
    }
    ok();
    return held->pages;
}

void ImagingEngine::selectPage(qint32 handle, qint32 page)
{
    guard([&] {
        std::optional<HeldImage> held = ImageRegistry::instance().image(handle);
        if (!held) {
            fail(StatusNoImage, QStringLiteral("the handle names no image"));
            return;
        }
        // Pages are numbered from 1 here but stored from 0: page 3 of a 5-page file is held as
        // page 2, and 0 or 6 is rejected.
        if (page < 1 || page > held->pages) {
            fail(StatusInvalidParameter,
                QStringLiteral("there is no page %1 of %2").arg(page).arg(held->pages));
            return;
        }
        // Only a different page is read from the file. Selecting the page already shown just makes
        // the handle current.
        if (held->page != page - 1) {
            if (held->sourcePath.empty()) {
                fail(StatusInvalidParameter, QStringLiteral("the image has no other pages"));
                return;
            }
            engine::LoadOptions options;
            options.page = page - 1;
            // The reloaded page replaces whatever edits were made to this handle's image since it
            // was loaded.
            auto loaded = engine::load(held->sourcePath, options);
            if (!loaded) {
                fail(StatusCannotOpen, loaded.error());
                return;
            }
            held->image = *loaded;
            held->page = page - 1;
            ImageRegistry::instance().replaceImage(handle, *held);
        }
        m_current = handle;
        ok();
    });
}

// TIFF pages and GIF frames share one page model, so these four methods only forward to pageCount
// and selectPage.
qint32 ImagingEngine::tiffPageCount(qint32 handle)
{
    return pageCount(handle);
}

void ImagingEngine::selectTiffPage(qint32 handle, qint32 page)
{
    selectPage(handle, page);
}

qint32 ImagingEngine::gifFrameCount(qint32 handle)
{
    return pageCount(handle);
}

void ImagingEngine::selectGifFrame(qint32 handle, qint32 frame)
{
    selectPage(handle, frame);
}

// --- output preparation ---------------------------------------------------------------

float ImagingEngine::horizontalResolution()
{
    auto img = current();
    return img ? (ok(), static_cast<float>(engine::horizontalResolution(*img))) : 0.0f;
}

float ImagingEngine::verticalResolution()
{
    auto img = current();
    return img ? (ok(), static_cast<float>(engine::verticalResolution(*img))) : 0.0f;
}

void ImagingEngine::setHorizontalResolution(float dpi)
{
    auto img = current();
    if (!img)
        return;
    // !(dpi > 0) also rejects NaN, which fails every comparison, and isfinite rejects infinity.
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        fail(StatusInvalidParameter, QStringLiteral("the resolution must be above 0"));
        return;
    }
    replaceCurrent(engine::withResolution(*img, dpi, 0));
}

void ImagingEngine::setVerticalResolution(float dpi)
{
    auto img = current();
    if (!img)
        return;
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        fail(StatusInvalidParameter, QStringLiteral("the resolution must be above 0"));
        return;
    }
    replaceCurrent(engine::withResolution(*img, 0, dpi));
}

// The unnamed third argument is not used, and the same goes for the second argument of the
// keep-ratio resizes.
void ImagingEngine::resizeImage(qint32 width, qint32 height, qint32)
{
    guard([&] {
        auto img = current();
        if (!img)
            return;
        auto r = engine::resize(*img, width, height);
        // A failed resize reports StatusInvalidParameter with the engine's message. A success goes
        // through replaceCurrent, which sets StatusOk.
        r ? replaceCurrent(*r) : (void)fail(StatusInvalidParameter, r.error());
    });
}

void ImagingEngine::resizeToWidthKeepRatio(qint32 width, qint32)
{
    guard([&] {
        auto img = current();
        if (!img)
            return;
        auto r = engine::resizeToWidth(*img, width);
        r ? replaceCurrent(*r) : (void)fail(StatusInvalidParameter, r.error());
    });
}

void ImagingEngine::resizeToHeightKeepRatio(qint32 height, qint32)
{
    guard([&] {
        auto img = current();
        if (!img)
            return;
        auto r = engine::resizeToHeight(*img, height);
        r ? replaceCurrent(*r) : (void)fail(StatusInvalidParameter, r.error());
    });
}

void ImagingEngine::convertTo1Bit()
{
    guard([&] {
        auto img = current();
        if (!img)
            return;
        auto r = engine::toBilevel(*img);
        // Conversions that can fail report StatusGenericError, unlike the resizes.
        r ? replaceCurrent(*r) : (void)fail(StatusGenericError, r.error());
    });
}

void ImagingEngine::convertTo8BitGray()
{
    guard([&] {
        // toGray8, toRgb24 and toArgb32 return an image directly, so there is no error branch.
        // Exceptions from them are still turned into a status by guard.
        if (auto img = current())
            replaceCurrent(engine::toGray8(*img));
    });
}

void ImagingEngine::convertTo8BitPalette()
{
    guard([&] {
        auto img = current();
        if (!img)
            return;
        auto r = engine::toPalette8(*img);
        r ? replaceCurrent(*r) : (void)fail(StatusGenericError, r.error());
    });
}

void ImagingEngine::convertTo24BitRGB()
{
    guard([&] {
        if (auto img = current())
            replaceCurrent(engine::toRgb24(*img));
    });
}

void ImagingEngine::convertTo32BitARGB()
{
    guard([&] {
        if (auto img = current())
            replaceCurrent(engine::toArgb32(*img));
    });
}

void ImagingEngine::clearImageTags()
{
    guard([&] {
        if (auto img = current())
            replaceCurrent(engine::withoutTags(*img));
    });
}

// --- saving -------------------------------------------------------------------------------

template<class Save> void ImagingEngine::save(const QString& path, Save&& saveFn)
{
    // Every single-image saveAs method goes through here. It writes the current image, takes no
    // handle, and leaves the held image unchanged.
    guard([&] {
        auto img = current();
        if (!img)
            return;
        const engine::Status s = saveFn(*img, nativePath(path));
        // engine::Status tests as true on success. A failed one carries the text that goes into
        // m_message.
        s ? (void)ok() : (void)fail(StatusCannotSave, s.error());
    });
}

void ImagingEngine::saveAsBmp(const QString& path)
{
    save(path, [](const engine::Image& i, const std::string& p) { return engine::saveBmp(i, p); });
}

void ImagingEngine::saveAsGif(const QString& path)
{
    save(path,
        [](const engine::Image& i, const std::string& p) { return engine::saveGif(i, p, false); });
}

void ImagingEngine::saveAsGifInterlaced(const QString& path)
{
    save(path,
        [](const engine::Image& i, const std::string& p) { return engine::saveGif(i, p, true); });
}

void ImagingEngine::saveAsPng(const QString& path)
{
    save(path, [](const engine::Image& i, const std::string& p) { return engine::savePng(i, p); });
}

void ImagingEngine::saveAsTga(const QString& path)
{
    save(path, [](const engine::Image& i, const std::string& p) { return engine::saveTga(i, p); });
}

void ImagingEngine::saveAsIco(const QString& path)
{
    save(path, [](const engine::Image& i, const std::string& p) { return engine::saveIco(i, p); });
}

void ImagingEngine::saveAsWbmp(const QString& path)
{
    save(path, [](const engine::Image& i, const std::string& p) { return engine::saveWbmp(i, p); });
}

void ImagingEngine::saveAsPnm(const QString& path)
{
    save(path, [](const engine::Image& i, const std::string& p) { return engine::savePnm(i, p); });
}

void ImagingEngine::saveAsXpm(const QString& path)
{
    save(path, [](const engine::Image& i, const std::string& p) { return engine::saveXpm(i, p); });
}

void ImagingEngine::saveAsJpeg(const QString& path, qint32 quality)
{
    // Parameters are checked before save runs, so a quality of 0 or 101 fails without the file
    // being written.
    if (quality < 1 || quality > 100) {
        fail(StatusInvalidParameter, QStringLiteral("the JPEG quality must be 1 to 100"));
        return;
    }
    save(path, [quality](const engine::Image& i, const std::string& p) {
        return engine::saveJpeg(i, p, quality);
    });
}

void ImagingEngine::saveAsJpeg2000(const QString& path, qint32 rate)
{
    if (rate < 1 || rate > 512) {
        fail(StatusInvalidParameter, QStringLiteral("the compression rate must be 1 to 512"));
        return;
    }
    save(path, [rate](const engine::Image& i, const std::string& p) {
        return engine::saveJpeg2000(i, p, rate, false);
    });
}

void ImagingEngine::saveAsJpeg2000Codestream(const QString& path, qint32 rate)
{
    if (rate < 1 || rate > 512) {
        fail(StatusInvalidParameter, QStringLiteral("the compression rate must be 1 to 512"));
        return;
    }
    save(path, [rate](const engine::Image& i, const std::string& p) {
        // The codestream form differs from saveAsJpeg2000 only in the last flag passed to
        // saveJpeg2000.
        return engine::saveJpeg2000(i, p, rate, true);
    });
}

void ImagingEngine::saveAsTiff(const QString& path, qint32 code)
{
    const auto compression = tiffCompression(code);
    if (!compression) {
        fail(StatusInvalidParameter, QStringLiteral("unknown TIFF compression code %1").arg(code));
        return;
    }
    // The lambda captures the mapped enum value, not the caller's code.
    save(path, [c = *compression](const engine::Image& i, const std::string& p) {
        return engine::saveTiff(i, p, c);
    });
}

void ImagingEngine::saveAsTiffJpeg(const QString& path, qint32 quality)
{
    if (quality < 1 || quality > 100) {
        fail(StatusInvalidParameter, QStringLiteral("the JPEG quality must be 1 to 100"));
        return;
    }
    save(path, [quality](const engine::Image& i, const std::string& p) {
        return engine::saveTiff(i, p, engine::TiffCompression::Jpeg, quality);
    });
}

void ImagingEngine::saveAsExr(const QString& path, qint32 code)
{
    const auto compression = exrCompression(code);
    if (!compression) {
        fail(StatusInvalidParameter, QStringLiteral("unknown EXR compression code %1").arg(code));
        return;
    }
    save(path, [c = *compression](const engine::Image& i, const std::string& p) {
        return engine::saveExr(i, p, c);
    });
}

// --- multi-frame GIF and multi-page TIFF -----------------------------------------------------

qint32 ImagingEngine::beginMultiFrameGif(qint32 imageHandle)
{
    std::optional<HeldImage> held = ImageRegistry::instance().image(imageHandle);
    if (!held) {
        fail(StatusNoImage, QStringLiteral("the handle names no image"));
        return 0;
    }
    HeldDocument doc;
    doc.kind = HeldDocument::Kind::Gif;
    // The document keeps its own engine::Image value, so releasing the image handle afterwards
    // does not remove the frame.
    doc.pages.push_back(held->image);
    // Each frame starts at 10 hundredths of a second until setGifFrameDelay changes it. Pushing a
    // delay with every page keeps delays as long as pages, and setGifFrameDelay relies on this for
    // its range check.
    doc.delays.push_back(10);
    ok();
    // The document gets its own handle, separate from the image's. It stays registered until
    // releaseImage is called on it, since release removes documents as well as images.
    return ImageRegistry::instance().addDocument(std::move(doc));
}

void ImagingEngine::addGifFrame(qint32 documentHandle, qint32 imageHandle)
{
    std::optional<HeldImage> held = ImageRegistry::instance().image(imageHandle);
    if (!held) {
        fail(StatusNoImage, QStringLiteral("the handle names no image"));
        return;
    }
    // withDocument runs the lambda under the registry lock. It gives false when the handle is
    // unknown, names an image, or names a TIFF document.
    const bool found = ImageRegistry::instance().withDocument(
        documentHandle, HeldDocument::Kind::Gif, [&](HeldDocument& doc) {
            doc.pages.push_back(held->image);
            doc.delays.push_back(10);
        });
    found ? (void)ok() : (void)fail(StatusInvalidParameter, QStringLiteral("no such GIF document"));
}

void ImagingEngine::setGifFrameDelay(qint32 documentHandle, qint32 frame, qint32 delay)
{
    bool inRange = false;
    const bool found = ImageRegistry::instance().withDocument(
        documentHandle, HeldDocument::Kind::Gif, [&](HeldDocument& doc) {
            // Frame numbers start at 1, so frame 1 writes delays[0]. A negative delay counts as
            // out of range and leaves the document unchanged.
            if (frame >= 1 && frame <= static_cast<qint32>(doc.delays.size()) && delay >= 0) {
                doc.delays[static_cast<std::size_t>(frame - 1)] = delay;
                inRange = true;
            }
        });
    if (!found)
        fail(StatusInvalidParameter, QStringLiteral("no such GIF document"));
    else if (!inRange)
        fail(StatusInvalidParameter, QStringLiteral("the document has no frame %1").arg(frame));
    else
        ok();
}

void ImagingEngine::setGifAnimationOption(qint32 documentHandle, qint32 value)
{
    const bool found = ImageRegistry::instance().withDocument(documentHandle,
        HeldDocument::Kind::Gif, [&](HeldDocument& doc) { doc.loops = std::max(0, value); });
    found ? (void)ok() : (void)fail(StatusInvalidParameter, QStringLiteral("no such GIF document"));
}

void ImagingEngine::saveMultiFrameGif(qint32 documentHandle, const QString& path)
{
    guard([&] {
        HeldDocument copy;
        if (!ImageRegistry::instance().withDocument(
                documentHandle, HeldDocument::Kind::Gif, [&](HeldDocument& doc) { copy = doc; })) {
            fail(StatusInvalidParameter, QStringLiteral("no such GIF document"));
            return;
        }
        const engine::Status s
            = engine::saveGifAnimation(copy.pages, copy.delays, copy.loops, nativePath(path));
        s ? (void)ok() : (void)fail(StatusCannotSave, s.error());
    });
}

qint32 ImagingEngine::beginMultiPageTiff(qint32 imageHandle)
{
    std::optional<HeldImage> held = ImageRegistry::instance().image(imageHandle);
    if (!held) {
        fail(StatusNoImage, QStringLiteral("the handle names no image"));
        return 0;
    }
    HeldDocument doc;
    doc.kind = HeldDocument::Kind::Tiff;
    doc.pages.push_back(held->image);
    ok();
    return ImageRegistry::instance().addDocument(std::move(doc));
}

void ImagingEngine::addTiffPage(qint32 documentHandle, qint32 imageHandle)
{
    std::optional<HeldImage> held = ImageRegistry::instance().image(imageHandle);
    if (!held) {
        fail(StatusNoImage, QStringLiteral("the handle names no image"));
        return;
    }
    const bool found = ImageRegistry::instance().withDocument(documentHandle,
        HeldDocument::Kind::Tiff, [&](HeldDocument& doc) { doc.pages.push_back(held->image); });
    found ? (void)ok()
          : (void)fail(StatusInvalidParameter, QStringLiteral("no such TIFF document"));
}

void ImagingEngine::saveMultiPageTiff(qint32 documentHandle, const QString& path, qint32 code)
{
    guard([&] {
        const auto compression = tiffCompression(code);
        // code is either a TIFF compression code or, when it is none of them, a JPEG quality from
        // 1 to 100. The known codes take precedence: 4 means Fax4 rather than quality 4, while 50
        // means JPEG at quality 50. A known code is passed along with a quality of 75.
        if (!compression && (code < 1 || code > 100)) {
            fail(StatusInvalidParameter,
                QStringLiteral("unknown TIFF compression code %1").arg(code));
            return;
        }
        HeldDocument copy;
        if (!ImageRegistry::instance().withDocument(
                documentHandle, HeldDocument::Kind::Tiff, [&](HeldDocument& doc) { copy = doc; })) {
            fail(StatusInvalidParameter, QStringLiteral("no such TIFF document"));
            return;
        }
        const engine::Status s = engine::saveTiffPages(copy.pages, nativePath(path),
            compression.value_or(engine::TiffCompression::Jpeg), compression ? 75 : code);
        s ? (void)ok() : (void)fail(StatusCannotSave, s.error());
    });
}

void ImagingEngine::saveMultiPageTiffJpeg(
    qint32 documentHandle, const QString& path, qint32 quality)
{
    if (quality < 1 || quality > 100) {
        fail(StatusInvalidParameter, QStringLiteral("the JPEG quality must be 1 to 100"));
        return;
    }
    guard([&] {
        HeldDocument copy;
        if (!ImageRegistry::instance().withDocument(
                documentHandle, HeldDocument::Kind::Tiff, [&](HeldDocument& doc) { copy = doc; })) {
            fail(StatusInvalidParameter, QStringLiteral("no such TIFF document"));
            return;
        }
        const engine::Status s = engine::saveTiffPages(
            copy.pages, nativePath(path), engine::TiffCompression::Jpeg, quality);
        s ? (void)ok() : (void)fail(StatusCannotSave, s.error());
    });
}

// Only resets the status. The document stays registered, and saveMultiPageTiff is what writes it.
void ImagingEngine::endMultiPageTiff()
{
    ok();
}

// --- PDF -------------------------------------------------------------------------------------

void ImagingEngine::setPdfImageQuality(qint32 quality)
{
    if (quality < 1 || quality > 100) {
        fail(StatusInvalidParameter, QStringLiteral("the PDF image quality must be 1 to 100"));
        return;
    }
    // Stored on the engine rather than on the document, so it applies to any PDF written
    // afterwards, including one already begun.
    m_pdfQuality = quality;
    ok();
}

// The two qint32 arguments and the last two strings are not used.
void ImagingEngine::beginPdfDocument(const QString& path, const QString& title,
    const QString& author, const QString& subject, const QString& keywords, const QString& creator,
    qint32, qint32, const QString&, const QString&)
{
    Pdf pdf;
    pdf.path = nativePath(path);
    pdf.info = { title.toStdString(), author.toStdString(), subject.toStdString(),
        keywords.toStdString(), creator.toStdString() };
    // Beginning a document replaces one still in progress, whose images and pages are dropped
    // without being written.
    m_pdf = std::move(pdf);
    ok();
}

qint32 ImagingEngine::addPdfImage(qint32 imageHandle)
{
    if (!m_pdf) {
        fail(StatusInvalidParameter, QStringLiteral("no PDF document has been begun"));
        return 0;
    }
    std::optional<HeldImage> held = ImageRegistry::instance().image(imageHandle);
    if (!held) {
        fail(StatusNoImage, QStringLiteral("the handle names no image"));
        return 0;
    }
    m_pdf->images.push_back(held->image);
    ok();
    // The returned number counts from 1 within this document: the first image added is 1, and it
    // is the number that drawPdfImage and the size queries take.
    return static_cast<qint32>(m_pdf->images.size());
}

float ImagingEngine::pdfImageWidth(qint32 imageNumber)
{
    if (!m_pdf || imageNumber < 1 || imageNumber > static_cast<qint32>(m_pdf->images.size())) {
        fail(StatusInvalidParameter,
            QStringLiteral("the document has no image %1").arg(imageNumber));
        return 0;
    }
    ok();
    return static_cast<float>(
        engine::pdfWidthPoints(m_pdf->images[static_cast<std::size_t>(imageNumber - 1)]));
}

float ImagingEngine::pdfImageHeight(qint32 imageNumber)
{
    if (!m_pdf || imageNumber < 1 || imageNumber > static_cast<qint32>(m_pdf->images.size())) {
        fail(StatusInvalidParameter,
            QStringLiteral("the document has no image %1").arg(imageNumber));
        return 0;
    }
    ok();
    return static_cast<float>(
        engine::pdfHeightPoints(m_pdf->images[static_cast<std::size_t>(imageNumber - 1)]));
}

void ImagingEngine::setPdfPageSize(float width, float height)
{
    if (!m_pdf) {
        fail(StatusInvalidParameter, QStringLiteral("no PDF document has been begun"));
        return;
    }
    if (!(width > 0) || !(height > 0)) {
        fail(StatusInvalidParameter, QStringLiteral("the page size must be above 0"));
        return;
    }
    // The size applies to pages opened afterwards by newPdfPage. A page already open keeps its
    // size.
    m_pdf->pageWidth = width;
    m_pdf->pageHeight = height;
    ok();
}

void ImagingEngine::newPdfPage()
{
    if (!m_pdf) {
        fail(StatusInvalidParameter, QStringLiteral("no PDF document has been begun"));
        return;
    }
    // Opening a page while another is open closes that page first, so its placements are kept.
    if (m_pdf->pageOpen)
        m_pdf->pages.push_back(m_pdf->pending);
    // A width or height not set above 0 falls back to 612 or 792.
    m_pdf->pending = engine::PdfPage { m_pdf->pageWidth > 0 ? m_pdf->pageWidth : 612.0,
        m_pdf->pageHeight > 0 ? m_pdf->pageHeight : 792.0, {} };
    m_pdf->pageOpen = true;
    ok();
}

void ImagingEngine::drawPdfImage(
    qint32 imageNumber, float left, float top, float width, float height)
{
    if (!m_pdf || !m_pdf->pageOpen) {
        fail(StatusInvalidParameter, QStringLiteral("no PDF page is open"));
        return;
    }
    if (imageNumber < 1 || imageNumber > static_cast<qint32>(m_pdf->images.size())) {
        fail(StatusInvalidParameter,
            QStringLiteral("the document has no image %1").arg(imageNumber));
        return;
    }
    // The placement stores a 0-based index into images, so image number 1 refers to images[0]. The
    // same image may be placed on several pages.
    m_pdf->pending.placements.push_back({ imageNumber - 1, left, top, width, height });
    ok();
}

void ImagingEngine::endPdfPage()
{
    if (!m_pdf || !m_pdf->pageOpen) {
        fail(StatusInvalidParameter, QStringLiteral("no PDF page is open"));
        return;
    }
    m_pdf->pages.push_back(m_pdf->pending);
    m_pdf->pageOpen = false;
    ok();
}

void ImagingEngine::endPdfDocument()
{
    guard([&] {
        if (!m_pdf) {
            fail(StatusInvalidParameter, QStringLiteral("no PDF document has been begun"));
            return;
        }
        // m_pdf is cleared before saving, so even a failed save leaves no document in progress.
        Pdf pdf = std::move(*m_pdf);
        m_pdf.reset();
        // A page left open is written as the last page.
        if (pdf.pageOpen)
            pdf.pages.push_back(pdf.pending);
        const engine::Status s
            = engine::savePdf(pdf.images, pdf.pages, pdf.info, m_pdfQuality, pdf.path);
        s ? (void)ok() : (void)fail(StatusCannotSave, s.error());
    });
}

} // namespace kelbrin::platform
