/*
 * Turns each page of a source into an output file through the imaging engine. The run gets a fresh
 * EngineWorker from enginePageWorkers and calls begin once with the job's settings and chain. It
 * then calls open, applyChain and save for each page, and for a single-document output it calls
 * finishDocument after the last page. open loads the page lazily, so the pixels stream from the
 * file through the chain into the saver, in the row order the chain allows; when the photo is
 * resized and no filter is ticked, the page may be decoded at reduced size while the full size is
 * kept for the sizing. save resizes, sets the resolution and converts the depth the format needs,
 * then either writes the file or holds the page for the document.
 */
#include "core/process/engineworker.h"

#include "core/app/numbers.h"
#include "core/filters/catalogue.h"
#include "core/filters/dispatcher.h"
#include "core/filters/enginetarget.h"
#include "core/process/progress.h"
#include "engine/convert.h"
#include "engine/load.h"
#include "engine/metadata.h"
#include "engine/multipage.h"
#include "engine/resample.h"
#include "engine/save.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelbrin {

namespace {

using engine::Image;

// Reads a whole number from the text; text that gives no number, or a number below 1, yields 1
// (both "" and "0" give 1).
int wholeAtLeastOne(const QString& text)
{
    return std::max(1, truncatedNumber(text).value_or(1));
}

// These are the format list's indices that the multi-page savers and the PDF resolution check test
// by name; the other indices appear as plain numbers in the switches below.
constexpr int kFormatGif = 1;
constexpr int kFormatPdf = 5;
constexpr int kFormatTiff = 8;
// Every PDF page gets this resolution in save, overriding both the image's own resolution and the
// one a resize sets.
constexpr double kPdfResolution = 110.0;

// Maps the TIFF compression list's index to the engine's value; 0 and any index outside 1 to 5
// give LZW.
engine::TiffCompression tiffCompression(int index)
{
    switch (index) {
    case 1:
        return engine::TiffCompression::PackBits;
    case 2:
        return engine::TiffCompression::Jpeg;
    case 3:
        return engine::TiffCompression::Fax3;
    case 4:
        return engine::TiffCompression::Fax4;
    case 5:
        return engine::TiffCompression::None;
    default:
        return engine::TiffCompression::Lzw;
    }
}

engine::ExrCompression exrCompression(int index)
{
    static const engine::ExrCompression kTable[] = { engine::ExrCompression::Piz,
        engine::ExrCompression::Float, engine::ExrCompression::None, engine::ExrCompression::Zip,
        engine::ExrCompression::Pxr24, engine::ExrCompression::B44,
        engine::ExrCompression::Luminance };
    // Out-of-range indices are clamped to the table's ends: -2 gives Piz and 9 gives Luminance.
    return kTable[std::clamp(index, 0, 6)];
}

// The frame delay in hundredths of a second: the list holds 20, 40, ... 500 ms.
int gifDelay(const JobSettings& s)
{
    // Index 0 gives (0+1)*20/10 = 2 hundredths, and index 24 gives 25*20/10 = 50, which is the 500
    // ms at the list's end.
    return (s.cboGIFFrameInterval + 1) * 20 / 10;
}

// Gives the image the pixel layout its format's saver is handed. Most formats get 24-bit RGB. JPEG
// gets 8-bit grey when rbJPG8bpp is set, and PNG gets 32-bit ARGB when rbPNG32 is set. TIFF
// follows its depth list (0 bilevel, 1 palette, 3 ARGB, others RGB), and index 10 gets bilevel.
// GIF, PDF, indices 9 and 11, and unknown indices keep the image as it is.
engine::Result<Image> convertForFormat(const JobSettings& s, const Image& image)
{
    switch (s.cboPhotoFormat) {
    case 0:
    case 2:
    case 3:
    case 7:
    case 12:
    case 13:
        return engine::toRgb24(image);
    case 4:
        return s.rbJPG8bpp ? engine::toGray8(image) : engine::toRgb24(image);
    case 6:
        return s.rbPNG32 ? engine::toArgb32(image) : engine::toRgb24(image);
    case kFormatTiff:
        switch (s.cboTIFFColorDepth) {
        case 0:
            return engine::toBilevel(image);
        case 1:
            return engine::toPalette8(image);
        case 3:
            return engine::toArgb32(image);
        default:
            return engine::toRgb24(image);
        }
    case 10:
        return engine::toBilevel(image);
    default:
        return image;
    }
}

// Writes one image to one file, using the saver for cboPhotoFormat with that format's own options;
// an unknown index fails with a message and writes nothing.
engine::Status saveSingle(const JobSettings& s, const Image& image, const std::string& path,
    const engine::PdfInfo& pdfInfo)
{
    switch (s.cboPhotoFormat) {
    case 0:
        return engine::saveBmp(image, path);
    case 1:
        return engine::saveGif(image, path, s.rbGIFInterlace);
    case 2:
        return engine::saveJpeg2000(image, path, s.sldJPEG2000CompressRate, false);
    case 3:
        return engine::saveJpeg2000(image, path, s.sldJPEG2000CompressRate, true);
    case 4:
        return engine::saveJpeg(image, path, s.sldJPGQuality);
    // A one-page PDF: the page is as large as the image in points, and image 0 is drawn at the
    // origin, filling the page.
    case kFormatPdf: {
        const double w = engine::pdfWidthPoints(image);
        const double h = engine::pdfHeightPoints(image);
        return engine::savePdf({ image }, { engine::PdfPage { w, h, { { 0, 0, 0, w, h } } } },
            pdfInfo, s.sldPDFQuality, path);
    }
    case 6:
        return engine::savePng(image, path);
    case 7:
        return engine::saveTga(image, path);
    case kFormatTiff:
        return engine::saveTiff(
            image, path, tiffCompression(s.cboTIFFCompression), s.sldTIFFQuality);
    case 9:
        return engine::saveIco(image, path);
    case 10:
        return engine::saveWbmp(image, path);
    case 11:
        return engine::saveExr(image, path, exrCompression(s.cboEXRCompression));
    case 12:
        return engine::savePnm(image, path);
    case 13:
        return engine::saveXpm(image, path);
    default:
        return engine::Status::failure("unknown output format");
    }
}

// Gives the output file the source's modification time.
void copyModificationTime(const QString& source, const QString& output)
{
    const QDateTime when = QFileInfo(source).lastModified();
    // A missing source gives an invalid time, and then the output is left alone.
    if (!when.isValid())
        return;
    QFile file(output);
    // ExistingOnly keeps this open from creating a file when the output is gone; the time is set
    // only when the open succeeds.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(when, QFileDevice::FileModificationTime);
}

// A worker holds one page at a time in m_current, and for a single-document output it holds the
// finished pages in m_document until finishDocument writes them. begin must run before open, since
// open reads the decode choice and the row order that begin stores.
class EngineWorker : public PageWorker {
public:
    void begin(const JobSettings& settings, const QList<FilterEntry>& chain) override
    {
        m_settings = settings;
        // Decided once per job, so each open only reads the stored values.
        m_reducedDecode = mayDecodeReduced(settings, chain);
        m_rowOrder = chainRowOrder(chain);
    }

    bool open(const QString& source, int page, int, QString* reason) override
    {
        engine::LoadOptions options;
        // Pages are counted from 1 here and from 0 by the engine: page 3 loads index 2, and page 0
        // or less loads the first page.
        options.page = page > 0 ? page - 1 : 0;
        // lazy: the pixels stream from the file through the chain into the
        // saver; a damaged file then fails at the save, reported as well
        options.decodeNow = false;
        options.rowOrder = m_rowOrder;
        // Zeroed so that a page decoded at full size falls back to its own image size in save,
        // rather than to the previous page's full size.
        m_fullWidth = m_fullHeight = 0;
        // The engine asks for the size its decode must still cover; the callback answers with the
        // output size and remembers the full size it was told.
        if (m_reducedDecode)
            options.sizeNeeded = [this](int width, int height) {
                // the output size follows from the full size, whatever the decode
                m_fullWidth = width;
                m_fullHeight = height;
                const SaveSizing size = outputSize(m_settings, width, height);
                return std::pair { size.width, size.height };
            };
        const engine::Result<Image> loaded = engine::load(source.toStdString(), options);
        if (!loaded) {
            *reason = QString::fromStdString(loaded.error());
            return false;
        }
        m_current = *loaded;
        return true;
    }

    void applyChain(const QList<FilterEntry>& chain, const QString& source,
        const std::atomic<bool>& cancel,
        const std::function<void(const FilterEntry&)>& applying) override
    {
        // The chain works on a target wrapping the current image, plus a scratch target; the
        // result is read back from the target, so the current image becomes the chain's output.
        EngineTarget target(m_current);
        EngineTarget scratch;
        FilterContext context;
        context.sourcePath = source;
        ChainCallbacks callbacks;
        // Hands only the entry to the caller's callback and drops the index.
        callbacks.applying = [&](int, const FilterEntry& e) { applying(e); };
        ApplyFilterChain(chain, target, scratch, context, callbacks, &cancel);
        m_current = target.image();
    }

    bool save(const JobSettings& s, const SaveRequest& r, QString* reason) override
    {
        if (m_current.isNull()) {
            *reason = QStringLiteral("no image to save");
            return false;
        }
        Image image = m_current;
        // With attributes off, the image is saved without its tags.
        if (!s.chkAttributes)
            image = engine::withoutTags(image);

        // The size is reckoned from the full size when the decode was reduced. So a 4000x3000
        // photo decoded at 1000x750 and resized to 50% still comes out 2000x1500, not 500x375.
        const SaveSizing size = m_fullWidth > 0 ? outputSize(s, m_fullWidth, m_fullHeight)
                                                : outputSize(s, image.width(), image.height());
        double dpiX = engine::horizontalResolution(image);
        double dpiY = engine::verticalResolution(image);
        // Any resize sets the resolution from txtDPI, even when the size already matches; without
        // a resize the image keeps its own resolution.
        if (size.resize) {
            if (size.width != image.width() || size.height != image.height()) {
                const engine::Result<Image> resized
                    = engine::resize(image, size.width, size.height);
                if (!resized)
                    return fail(reason, resized.error());
                image = *resized;
            }
            dpiX = dpiY = wholeAtLeastOne(s.txtDPI);
        }
        if (s.cboPhotoFormat == kFormatPdf)
            dpiX = dpiY = kPdfResolution;
        image = engine::withResolution(image, dpiX, dpiY);

        const engine::Result<Image> converted = convertForFormat(s, image);
        if (!converted)
            return fail(reason, converted.error());
        image = *converted;

        // A multi-page document receives its pages one save at a time. Page 1 or less starts a new
        // document: it drops any pages held and reads the source's PDF details once for the whole
        // document.
        if (r.singleDocument) {
            if (r.page <= 1) {
                m_document.clear();
                m_pdfInfo = pdfInfo(s, r.source);
            }
            // hold the page's pixels, not the pipeline back to the source
            m_document.push_back(engine::computedNow(image));
            return true;
        }
        // For a single file, the PDF details are read on each save, since no document holds them.
        const engine::Status saved
            = saveSingle(s, image, r.outputPath.toStdString(), pdfInfo(s, r.source));
        if (!saved)
            return fail(reason, saved.error());
        // The time is copied only after a successful save, so the written file carries the
        // source's modification time.
        if (s.chkAttributes)
            copyModificationTime(r.source, r.outputPath);
        return true;
    }

    bool finishDocument(const JobSettings& s, const SaveRequest& r, QString* reason) override
    {
        // With no page held (none saved, or already written), there is nothing to write, and the
        // call succeeds.
        if (m_document.empty())
            return true;
        const std::string path = r.outputPath.toStdString();
        engine::Status saved;
        switch (s.cboPhotoFormat) {
        case kFormatGif:
            // Every frame gets the same delay, taken from cboGIFFrameInterval.
            saved = engine::saveGifAnimation(
                m_document, std::vector<int>(m_document.size(), gifDelay(s)), 0, path);
            break;
        case kFormatTiff:
            saved = engine::saveTiffPages(
                m_document, path, tiffCompression(s.cboTIFFCompression), s.sldTIFFQuality);
            break;
        case kFormatPdf: {
            std::vector<engine::PdfPage> pages;
            // Each page is sized to its own image in points and draws image i over the whole page,
            // so pages of different sizes keep their sizes.
            for (int i = 0; i < static_cast<int>(m_document.size()); ++i) {
                const double w = engine::pdfWidthPoints(m_document[i]);
                const double h = engine::pdfHeightPoints(m_document[i]);
                pages.push_back({ w, h, { { i, 0, 0, w, h } } });
            }
            saved = engine::savePdf(m_document, pages, m_pdfInfo, s.sldPDFQuality, path);
            break;
        }
        default:
            // Formats other than GIF, TIFF and PDF cannot hold several pages, so this case fails.
            saved = engine::Status::failure("this format holds one page only");
        }
        // Cleared before the result is checked, so a failed write does not carry its pages into
        // the next document.
        m_document.clear();
        if (!saved)
            return fail(reason, saved.error());
        if (s.chkAttributes)
            copyModificationTime(r.source, r.outputPath);
        return true;
    }

    void release() override
    {
        // Drops the current image and any held pages, so neither is held once the worker is done
        // with the photo.
        m_current = Image();
        m_document.clear();
    }

private:
    static bool fail(QString* reason, const std::string& message)
    {
        *reason = QString::fromStdString(message);
        return false;
    }

    // Builds the document details for a PDF output. Only a source whose name ends in .pdf, with
    // attributes on, lends its title, author, subject, keywords and creator. Otherwise, or when
    // the source cannot be inspected, every field keeps its default.
    static engine::PdfInfo pdfInfo(const JobSettings& s, const QString& source)
    {
        engine::PdfInfo info;
        if (!s.chkAttributes || !source.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            return info;
        const engine::Result<engine::DocumentInfo> doc = engine::inspect(source.toStdString());
        if (doc) {
            info.title = doc->title;
            info.author = doc->author;
            info.subject = doc->subject;
            info.keywords = doc->keywords;
            info.creator = doc->creator;
        }
        return info;
    }

    JobSettings m_settings;
    bool m_reducedDecode = false;
    engine::RowOrder m_rowOrder = engine::RowOrder::TopToBottom;
    int m_fullWidth = 0; // the photo's size when it was decoded reduced
    int m_fullHeight = 0;
    Image m_current;
    std::vector<Image> m_document;
    engine::PdfInfo m_pdfInfo;
};

} // namespace

// Returns the input size with resize false when cboResize is 0 or either size is not positive.
// Otherwise, with rbPercent the boxes are percentages of the photo's size (50 and 50 on 4000x3000
// give 2000x1500); without it they are pixel counts. Text that gives no number reads as 0.
SaveSizing outputSize(const JobSettings& s, int W, int H)
{
    SaveSizing size { W, H, false };
    if (s.cboResize == 0 || W <= 0 || H <= 0)
        return size;
    size.resize = true;
    int w = 0;
    int h = 0;
    if (s.rbPercent) {
        w = static_cast<int>(
            roundHalfToEven(truncatedNumber(s.txtCustomWidth).value_or(0) / 100.0 * W));
        h = static_cast<int>(
            roundHalfToEven(truncatedNumber(s.txtCustomHeight).value_or(0) / 100.0 * H));
    } else {
        w = truncatedNumber(s.txtCustomWidth).value_or(0);
        h = truncatedNumber(s.txtCustomHeight).value_or(0);
    }
    // a size below 1 (an emptied box, "00") is taken as 1
    w = std::max(1, w);
    h = std::max(1, h);
    // Example: 4000x3000 into 800x800 with the aspect kept. The width at height 800 is
    // round(4000*800/3000) = 1067, and the height becomes round(800*800/1067) = 600, giving
    // 800x600.
    if (s.chkAspectRatio) {
        // to the target height keeping the proportions, then to the target
        // width keeping them: the width decides
        const int widthAtHeight = std::max(1, static_cast<int>(std::lround(double(W) * h / H)));
        h = std::max(1, static_cast<int>(std::lround(double(h) * w / widthAtHeight)));
    }
    size.width = w;
    size.height = h;
    return size;
}

// Gives the chain's row order as the largest of its ticked entries' orders, by RowOrder's
// ordering. Unticked entries and names that findFilterByName does not find are ignored, and an
// empty chain reads top to bottom.
engine::RowOrder chainRowOrder(const QList<FilterEntry>& chain)
{
    using engine::RowOrder;
    // Colour changes and small neighbourhoods read the photo top to bottom,
    // as it streams from the file; text and watermarks also read the spot
    // they cover, a little behind. Everything else is taken to read in any
    // order: geometry, and Remove Border, which reads the whole photo before
    // it cuts.
    const auto orderOf = [](FilterKind kind) {
        switch (kind) {
        case FilterKind::Brightness:
        case FilterKind::ColorBalance:
        case FilterKind::Contrast:
        case FilterKind::GammaCorrection:
        case FilterKind::HueSaturation:
        case FilterKind::Crop:
        case FilterKind::BlackAndWhite:
        case FilterKind::Blur:
        case FilterKind::Despeckle:
        case FilterKind::Dilate:
        case FilterKind::EdgeEnhance:
        case FilterKind::Emboss:
        case FilterKind::Erode:
        case FilterKind::Fire:
        case FilterKind::Grayscale:
        case FilterKind::Negative:
        case FilterKind::Noise:
        case FilterKind::Relief:
        case FilterKind::Sepia:
        case FilterKind::Sharpen:
        case FilterKind::Smooth:
        case FilterKind::Soften:
            return RowOrder::TopToBottom;
        case FilterKind::Date:
        case FilterKind::WatermarkText:
        case FilterKind::WatermarkImage:
            return RowOrder::MostlyTopToBottom;
        default:
            return RowOrder::Any;
        }
    };
    RowOrder order = RowOrder::TopToBottom;
    for (const FilterEntry& e : chain)
        if (const FilterKindInfo* info = e.ticked ? findFilterByName(e.displayName) : nullptr)
            order = std::max(order, orderOf(info->kind));
    return order;
}

bool mayDecodeReduced(const JobSettings& s, const QList<FilterEntry>& chain)
{
    // Filters see the photo's own pixels; only a plain resize may start from
    // a smaller decode.
    if (s.cboResize == 0)
        return false;
    // Any ticked entry rules a reduced decode out; an empty chain, or one with every entry
    // unticked, allows it.
    return std::none_of(chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; });
}

PageWorkerFactory enginePageWorkers()
{
    // Each call of the factory makes a fresh worker, so workers share no state.
    return [] { return std::make_unique<EngineWorker>(); };
}

PageCounter enginePageCounter()
{
    return [](const QString& path) {
        const engine::Result<engine::DocumentInfo> info = engine::inspect(path.toStdString());
        // A file that cannot be inspected, or that reports fewer than 1 page, counts as 1 page, so
        // it is still opened once.
        return info ? std::max(1, info->pages) : 1;
    };
}

} // namespace kelbrin
