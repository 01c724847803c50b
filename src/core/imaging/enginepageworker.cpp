#include "core/imaging/enginepageworker.h"

#include "core/app/numbers.h"
#include "core/app/writefailure.h"
#include "core/imaging/qualitysearch.h"
#include "core/imaging/render.h"
#include "core/imaging/stagedfiles.h"
#include "core/output/outputformat.h"
#include "core/output/outputsize.h"
#include "engine/convert.h"
#include "engine/effects/geometry.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/load.h"
#include "engine/metadata.h"
#include "engine/multipage.h"
#include "engine/resample.h"
#include "engine/save.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kelbrin::imaging {

namespace {

using engine::Image;

int wholeAtLeastOne(const QString& text)
{
    return std::max(1, truncatedNumber(text).value_or(1));
}

engine::TiffCompression tiffCompression(TiffCompression compression)
{
    switch (compression) {
    case TiffCompression::Lzw:
        return engine::TiffCompression::Lzw;
    case TiffCompression::Rle:
        return engine::TiffCompression::PackBits;
    case TiffCompression::Jpeg:
        return engine::TiffCompression::Jpeg;
    case TiffCompression::Fax3:
        return engine::TiffCompression::Fax3;
    case TiffCompression::Fax4:
        return engine::TiffCompression::Fax4;
    case TiffCompression::None:
        return engine::TiffCompression::None;
    }
    return engine::TiffCompression::Lzw;
}

engine::ExrCompression exrCompression(ExrCompression compression)
{
    switch (compression) {
    case ExrCompression::Piz:
        return engine::ExrCompression::Piz;
    case ExrCompression::Float:
        return engine::ExrCompression::Float;
    case ExrCompression::None:
        return engine::ExrCompression::None;
    case ExrCompression::Zip:
        return engine::ExrCompression::Zip;
    case ExrCompression::Pxr24:
        return engine::ExrCompression::Pxr24;
    case ExrCompression::B44:
        return engine::ExrCompression::B44;
    case ExrCompression::Luminance:
        return engine::ExrCompression::Luminance;
    }
    return engine::ExrCompression::Piz;
}

engine::Result<Image> convertForFormat(const OutputSpec& s, const Image& photo)
{
    const OutputFormatInfo& format = outputFormatInfo(s.format);
    // A format that stores no colour profile (and a grey JPEG, whose profile
    // would describe the wrong space) gets sRGB pixels; the others keep the
    // photo's own pixels and profile.
    // "Convert to sRGB" does the same for every format.
    Image image = photo;
    const bool holdsProfile = format.metadata == Metadata::Full
        && !(format.depth == DepthRule::JpegChoice && s.options.jpeg.colour == JpegColour::Grey8)
        && s.colour == ColourOut::KeepProfile;
    if (!holdsProfile) {
        const engine::Result<Image> srgb = engine::toSrgb(photo);
        if (!srgb)
            return srgb;
        image = *srgb;
    }
    switch (format.depth) {
    case DepthRule::Keep:
        return image;
    case DepthRule::Rgb24:
        return engine::toRgb24(image);
    case DepthRule::Bilevel:
        return engine::toBilevel(image);
    case DepthRule::JpegChoice:
        return s.options.jpeg.colour == JpegColour::Grey8 ? engine::toGray8(image)
                                                          : engine::toRgb24(image);
    case DepthRule::PngChoice:
        return s.options.png.depth == PngDepth::Argb32 ? engine::toArgb32(image)
                                                       : engine::toRgb24(image);
    case DepthRule::TiffChoice:
        switch (s.options.tiff.depth) {
        case TiffDepth::Mono1:
            return engine::toBilevel(image);
        case TiffDepth::Palette8:
            return engine::toPalette8(image);
        case TiffDepth::Rgba32:
            return engine::toArgb32(image);
        case TiffDepth::Rgb24:
            return engine::toRgb24(image);
        }
        return engine::toRgb24(image);
    }
    return image;
}

// The options of every saver, from the settings: each saver reads those of
// its own format.
engine::SaveOptions saveOptions(const OutputSpec& s, const engine::PdfInfo& pdfInfo)
{
    engine::SaveOptions o;
    o.jpegQuality = s.options.jpeg.quality;
    o.jpegProgressive = s.options.jpeg.progressive;
    o.gifInterlaced = s.options.gif.interlace == GifInterlace::Interlaced;
    o.gifDelay = s.options.gif.frameIntervalMs / 10; // hundredths of a second
    o.jpeg2000Ratio = s.options.jpeg2000.rate;
    o.tiffCompression = tiffCompression(s.options.tiff.compression);
    o.tiffJpegQuality = s.options.tiff.jpegQuality;
    o.exrCompression = exrCompression(s.options.exr.compression);
    o.webpQuality = s.options.webp.quality;
    o.webpLossless = s.options.webp.lossless;
    o.avifQuality = s.options.avif.quality;
    o.heicQuality = s.options.heic.quality;
    o.jxlQuality = s.options.jxl.quality;
    o.jxlLossless = s.options.jxl.lossless;
    o.pdfQuality = s.options.pdf.quality;
    o.pdfInfo = pdfInfo;
    return o;
}

engine::KeptMetadata keptMetadata(const OutputSpec& s)
{
    switch (s.keptMetadata()) {
    case MetadataChoice::FromAttributes:
    case MetadataChoice::KeepAll:
        return engine::KeptMetadata::All;
    case MetadataChoice::AllButLocation:
        return engine::KeptMetadata::AllButLocation;
    case MetadataChoice::CameraDateCopyright:
        return engine::KeptMetadata::CameraDateCopyright;
    case MetadataChoice::RemoveAll:
        return engine::KeptMetadata::None;
    }
    return engine::KeptMetadata::None;
}

// The quality a size limit turns, and the lossless switch where the format
// has one (lossless counts as the quality above 100).
struct QualityKnob {
    int engine::SaveOptions::*quality = nullptr;
    bool engine::SaveOptions::*lossless = nullptr;
};

std::optional<QualityKnob> qualityKnob(OutputFormat format)
{
    using O = engine::SaveOptions;
    switch (format) {
    case OutputFormat::Jpg:
        return QualityKnob { &O::jpegQuality, nullptr };
    case OutputFormat::Webp:
        return QualityKnob { &O::webpQuality, &O::webpLossless };
    case OutputFormat::Avif:
        return QualityKnob { &O::avifQuality, nullptr };
    case OutputFormat::Jxl:
        return QualityKnob { &O::jxlQuality, &O::jxlLossless };
    default:
        return std::nullopt;
    }
}

// The size limit of an output in bytes (a KB is 1000 bytes: a file within it
// fits a form that counts 1024 too); 0: none, or a format without quality.
qint64 sizeLimitOf(const OutputSpec& s)
{
    if (!qualityKnob(s.format))
        return 0;
    const std::optional<int> kb = truncatedNumber(s.maxKB);
    return kb && *kb > 0 ? static_cast<qint64>(*kb) * 1000 : 0;
}

// "BMP", "JXL": what a line calls the format.
QString formatWord(const OutputSpec& s)
{
    return QString::fromLatin1(outputFormatInfo(s.format).saver).toUpper();
}

// The engine's saver of the output format the settings name.
const engine::SaverInfo* saverOf(const OutputSpec& s)
{
    return engine::findSaver(outputFormatInfo(s.format).saver);
}

// Gives the output file the source's modification time.
void copyModificationTime(const QString& source, const QString& output)
{
    const QDateTime when = QFileInfo(source).lastModified();
    if (!when.isValid())
        return;
    QFile file(output);
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(when, QFileDevice::FileModificationTime);
}

// A size the resize settings give that no photo can have (a sliver photo's
// short edge made 1600 pixels, say): the photo fails with the size named.
Outcome sizeWithinLimit(const SaveSizing& size)
{
    const auto w = static_cast<std::uint64_t>(size.crops() ? size.scaledWidth : size.width);
    const auto h = static_cast<std::uint64_t>(size.crops() ? size.scaledHeight : size.height);
    const std::uint64_t limit = engine::pixelLimit();
    if (limit == 0 || w * h <= limit)
        return {};
    return Outcome::failure(
        QStringLiteral("the output size %1 x %2 is larger than the limit of %3 megapixels")
            .arg(w)
            .arg(h)
            .arg(static_cast<double>(limit) / 1e6, 0, 'f', 0));
}

// An engine's failure as one of ours: its sentence and its kind.
template<class T = void, class Failed> Result<T> failed(const Failed& engineFailure)
{
    return Result<T>::failure(QString::fromStdString(engineFailure.reason()), engineFailure.kind());
}

class EngineWorker : public PageWorker {
public:
    void begin(const QList<OutputSpec>& outputs, const QList<FilterEntry>& chain) override
    {
        m_outputs = outputs;
        m_reducedDecode = !outputs.isEmpty()
            && std::all_of(outputs.begin(), outputs.end(),
                [&](const OutputSpec& output) { return mayDecodeReduced(output, chain); });
        m_chain = chain;
    }

    Outcome open(const QString& source, int page, int) override
    {
        imaging::OpenOptions options;
        options.page = page > 0 ? page - 1 : 0;
        // The pixels stream from the file through the chain into the saver
        // where the chain lets them; a damaged file then fails at the save,
        // reported as well. Several outputs read the filtered page once
        // each: it streams into memory instead (applyChain), top to bottom.
        options.stream = true;
        options.streamedChain = m_chain;
        m_dataErrors = std::make_shared<std::atomic<bool>>(false);
        options.dataErrors = m_dataErrors;
        if (m_outputs.size() == 1)
            options.savedAs = outputFormatInfo(m_outputs.front().format).rows;
        m_fullWidth = m_fullHeight = 0;
        if (m_reducedDecode)
            options.sizeNeeded = [this](QSize photo) {
                // the output sizes follow from the full size, whatever the
                // decode; the decode serves the largest of them
                m_fullWidth = photo.width();
                m_fullHeight = photo.height();
                QSize needed(0, 0);
                for (const OutputSpec& output : std::as_const(m_outputs)) {
                    const SaveSizing size = outputSize(output.size, photo.width(), photo.height());
                    needed = needed.expandedTo(size.crops()
                            ? QSize(size.scaledWidth, size.scaledHeight)
                            : QSize(size.width, size.height));
                }
                return needed;
            };
        const Result<imaging::Photo> opened = imaging::openPhoto(source, options);
        if (!opened)
            return Outcome::failure(opened.reason(), opened.kind());
        m_current = *opened;
        m_computed = false;
        m_scaled.reset();
        // without a filter to apply the page is kept as it is opened
        if (m_outputs.size() > 1
            && std::none_of(
                m_chain.begin(), m_chain.end(), [](const FilterEntry& e) { return e.ticked; }))
            keepComputed();
        return {};
    }

    Outcome applyChain(const QList<FilterEntry>& chain, const QString& source,
        const std::atomic<bool>& cancel,
        const std::function<void(const FilterEntry&)>& applying) override
    {
        FilterContext context;
        context.sourcePath = source;
        imaging::ChainControl control;
        control.cancel = &cancel;
        control.applying = [&](int, const FilterEntry& e) { applying(e); };
        const Result<imaging::Photo> filtered
            = imaging::applyChain(m_current, chain, context, control);
        if (!filtered)
            return Outcome::failure(filtered.reason(), filtered.kind());
        m_current = *filtered;
        if (m_outputs.size() > 1)
            keepComputed();
        return {};
    }

    Result<QSize> save(const OutputSpec& s, const SaveRequest& r) override
    {
        m_notes = {};
        if (m_current.isNull())
            return Result<QSize>::failure(QStringLiteral("no image to save"));
        Image image = m_current.engineImage();

        // the output sizes follow from the photo's full size, also when it
        // was decoded reduced
        const QSize pageSize = m_fullWidth > 0 ? QSize(m_fullWidth, m_fullHeight)
                                               : QSize(image.width(), image.height());
        const SaveSizing size = outputSize(s.size, pageSize.width(), pageSize.height());
        double dpiX = engine::horizontalResolution(image);
        double dpiY = engine::verticalResolution(image);
        if (size.resize) {
            if (const Outcome fits = sizeWithinLimit(size); !fits)
                return Result<QSize>::failure(fits.reason());
            const int scaledW = size.crops() ? size.scaledWidth : size.width;
            const int scaledH = size.crops() ? size.scaledHeight : size.height;
            if (m_scaled && m_scaled->width() == scaledW && m_scaled->height() == scaledH) {
                image = *m_scaled;
            } else if (scaledW != image.width() || scaledH != image.height()) {
                // a smaller output of the page is scaled from the larger one
                // an earlier output kept: fewer pixels to read than the page's
                const bool fromScaled
                    = m_scaled && m_scaled->width() >= scaledW && m_scaled->height() >= scaledH;
                const engine::Result<Image> resized
                    = engine::resize(fromScaled ? *m_scaled : image, scaledW, scaledH);
                if (!resized)
                    return failed<QSize>(resized);
                image = *resized;
                if (laterOutputIsSmaller(r.output, QSize(scaledW, scaledH), pageSize)) {
                    image = engine::computedInto(image, m_scaledStore);
                    m_scaled = image;
                }
            }
            if (size.crops()) {
                // fill and crop: the centre of the filled box
                const engine::Result<Image> cut
                    = engine::cropImage(image, (image.width() - size.width) / 2,
                        (image.height() - size.height) / 2, size.width, size.height);
                if (!cut)
                    return failed<QSize>(cut);
                image = *cut;
            }
            dpiX = dpiY = wholeAtLeastOne(s.size.dpi);
        }
        image = engine::withMetadataKept(image, keptMetadata(s));
        if (outputFormatInfo(s.format).metadata != Metadata::Full && engine::carriesTags(image))
            m_notes.notes << QStringLiteral("%1 cannot hold its metadata").arg(formatWord(s));
        if (const double fixed = outputFormatInfo(s.format).resolution; fixed > 0)
            dpiX = dpiY = fixed;
        image = engine::withResolution(image, dpiX, dpiY);

        const engine::Result<Image> converted = convertForFormat(s, image);
        if (!converted)
            return failed<QSize>(converted);
        image = *converted;

        if (r.singleDocument) {
            // the document is written page by page: memory holds one page
            std::unique_ptr<engine::DocumentWriter>& document = m_documents[r.output];
            if (!document) {
                const engine::SaverInfo* saver = saverOf(s);
                if (!saver || !saver->document)
                    return Result<QSize>::failure(
                        QStringLiteral("the output format holds no document of several pages"));
                document = std::make_unique<engine::DocumentWriter>(*saver->document,
                    fileOf(r).toStdString(), saveOptions(s, pdfInfo(s, r.source)), r.pageCount);
            }
            if (const engine::Status added = document->add(image); !added)
                return failed<QSize>(added);
            return QSize();
        }
        // a photo no longer wanted stops computing instead of running to its end
        image = engine::stoppable(image, r.stop);
        const engine::SaverInfo* saver = saverOf(s);
        if (!saver)
            return Result<QSize>::failure(QStringLiteral("unknown output format"));
        if (const qint64 limit = sizeLimitOf(s); limit > 0) {
            const Outcome saved = saveWithinLimit(*saver, image, s, r, limit);
            if (!saved)
                return Result<QSize>::failure(saved.reason(), saved.kind());
        } else {
            const engine::Status saved
                = saver->save(image, fileOf(r).toStdString(), saveOptions(s, pdfInfo(s, r.source)));
            if (!saved)
                return failed<QSize>(saved);
        }
        if (s.keepMetadata)
            copyModificationTime(r.source, fileOf(r));
        // an empty size: the run reads the file for what was written
        if (outputFormatInfo(s.format).sizeFromFile)
            return QSize();
        return QSize(image.width(), image.height());
    }

    Outcome finishDocument(const OutputSpec& s, const SaveRequest& r) override
    {
        const auto it = m_documents.find(r.output);
        if (it == m_documents.end() || !it->second)
            return {};
        const engine::Status saved = it->second->finish();
        m_documents.erase(it);
        if (!saved)
            return failed(saved);
        if (s.keepMetadata)
            copyModificationTime(r.source, fileOf(r));
        return {};
    }

    SaveNotes lastSaveNotes() const override { return m_notes; }

    QString readWarning() const override
    {
        if (m_dataErrors && m_dataErrors->load())
            return QStringLiteral("the photo's data has errors");
        return {};
    }

    void release() override
    {
        m_current = imaging::Photo();
        m_dataErrors.reset();
        // a document of the whole list goes on with the next photo
        for (auto it = m_documents.begin(); it != m_documents.end();) {
            const bool wholeList
                = it->first < m_outputs.size() && isListDocument(m_outputs.at(it->first));
            it = wholeList ? std::next(it) : m_documents.erase(it);
        }
    }

private:
    // Saves the image at the highest quality (up to the output's own, or
    // lossless where it is set) whose file is at most `limit` bytes. Each
    // try is a temporary file beside the output; the one chosen is renamed
    // into place, the others removed. A photo that is over the limit even at
    // quality 1 is saved at it, and marked.
    Outcome saveWithinLimit(const engine::SaverInfo& saver, Image image, const OutputSpec& s,
        const SaveRequest& r, qint64 limit)
    {
        const QualityKnob knob = *qualityKnob(s.format);
        const engine::SaveOptions options = saveOptions(s, {});
        const int highest = knob.lossless && options.*knob.lossless
            ? kLosslessQuality
            : std::clamp(options.*knob.quality, 1, 100);
        // every try reads the pixels once more: they are computed once
        image = engine::computedInto(image, m_limitStore);
        const QString target = fileOf(r);
        std::map<int, QString> tries;
        Outcome failure;
        const auto removeTries = [&](int kept) {
            for (const auto& [quality, path] : tries)
                if (quality != kept)
                    QFile::remove(path);
        };
        const auto fits = [&](int quality) -> std::optional<bool> {
            engine::SaveOptions o = options;
            if (knob.lossless)
                o.*knob.lossless = quality == kLosslessQuality;
            o.*knob.quality = std::min(quality, 100);
            const Result<QString> temp = imaging::stageBeside(target);
            if (!temp) {
                failure = Outcome::failure(temp.reason(), temp.kind());
                return std::nullopt;
            }
            tries[quality] = *temp;
            const engine::Status saved
                = saver.save(image, QFile::encodeName(*temp).toStdString(), o);
            if (!saved) {
                // the reason names the output, not the try's temporary file
                failure = Outcome::failure(
                    QString::fromStdString(saved.reason()).replace(*temp, target), saved.kind());
                return std::nullopt;
            }
            return QFileInfo(*temp).size() <= limit;
        };
        const auto last = m_lastQuality.find(r.output);
        const std::optional<QualitySearch> found
            = searchQuality(highest, last != m_lastQuality.end() ? last->second : highest, fits);
        if (!found) {
            removeTries(0);
            return failure;
        }
        removeTries(found->quality);
        if (std::rename(QFile::encodeName(tries.at(found->quality)).constData(),
                QFile::encodeName(target).constData())
            != 0) {
            const int error = errno;
            QFile::remove(tries.at(found->quality));
            return Outcome::failure(
                QString::fromLocal8Bit(std::strerror(error)), writeFailureKind(error));
        }
        m_lastQuality[r.output] = found->quality;
        m_notes.quality = found->quality;
        m_notes.overLimit = !found->fits;
        const QString kb = QStringLiteral("%1 KB").arg(limit / 1000);
        const QString quality = found->quality == kLosslessQuality
            ? QStringLiteral("lossless")
            : QStringLiteral("quality %1").arg(found->quality);
        m_notes.notes << (found->fits
                ? QStringLiteral("%1 for at most %2").arg(quality, kb)
                : QStringLiteral("over %1 even at the lowest quality (1)").arg(kb));
        return {};
    }

    // Whether an output of the page (of `page`'s full size) after `output` is
    // scaled (before any cut) to at most `size`, and so can be scaled from the
    // pixels of this one.
    bool laterOutputIsSmaller(int output, QSize size, QSize page) const
    {
        for (int later = output + 1; later < m_outputs.size(); ++later) {
            const SaveSizing next
                = outputSize(m_outputs.at(later).size, page.width(), page.height());
            const QSize scaled = next.crops() ? QSize(next.scaledWidth, next.scaledHeight)
                                              : QSize(next.width, next.height);
            if (next.resize && scaled.width() <= size.width() && scaled.height() <= size.height())
                return true;
        }
        return false;
    }

    // Computes the current page into memory once, so that each output reads
    // it there: a streamed page can be read only once.
    void keepComputed()
    {
        if (m_computed)
            return;
        m_current = imaging::Photo(engine::computedInto(m_current.engineImage(), m_store));
        m_computed = true;
    }

    // The file to write: the run's temporary file, or the output itself when
    // the caller gives none.
    static const QString& fileOf(const SaveRequest& r)
    {
        return r.writePath.isEmpty() ? r.outputPath : r.writePath;
    }

    // The document information of a PDF source, for a format that holds it.
    static engine::PdfInfo pdfInfo(const OutputSpec& s, const QString& source)
    {
        engine::PdfInfo info;
        if (!s.keepMetadata || outputFormatInfo(s.format).metadata != Metadata::DocumentInfo
            || !source.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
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

    QList<OutputSpec> m_outputs;
    QList<FilterEntry> m_chain;
    bool m_reducedDecode = false;
    int m_fullWidth = 0; // the photo's size when it was decoded reduced
    int m_fullHeight = 0;
    imaging::Photo m_current;
    bool m_computed = false; // the current page is in memory
    engine::PixelStore m_store; // the memory the pages are kept in
    // with several outputs: the whole page scaled for an output, kept while
    // a later output of the page is smaller
    std::optional<Image> m_scaled;
    engine::PixelStore m_scaledStore;
    std::shared_ptr<std::atomic<bool>> m_dataErrors; // the current page's decoder found some
    SaveNotes m_notes; // of the last save
    // the quality each output with a size limit last settled on: the next
    // photo's search starts there
    std::map<int, int> m_lastQuality;
    engine::PixelStore m_limitStore;
    // the single documents being written, by output
    std::map<int, std::unique_ptr<engine::DocumentWriter>> m_documents;
};

} // namespace

bool mayDecodeReduced(const OutputSpec& s, const QList<FilterEntry>& chain)
{
    // Filters see the photo's own pixels; only a plain resize may start from
    // a smaller decode.
    if (s.size.choice == ResizeChoice::OriginalSize)
        return false;
    return std::none_of(chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; });
}

PageWorkerFactory enginePageWorkers()
{
    return [] { return std::make_unique<EngineWorker>(); };
}

PhotoDetailsReader enginePhotoDetails()
{
    return [](const QString& path) {
        PhotoDetails details;
        const Result<imaging::PhotoFacts> facts = imaging::inspectPhoto(path);
        if (!facts)
            return details;
        details.taken = facts->taken;
        details.camera = facts->camera;
        details.width = facts->size.width();
        details.height = facts->size.height();
        return details;
    };
}

PageCounter enginePageCounter()
{
    return [](const QString& path) {
        const engine::Result<engine::DocumentInfo> info = engine::inspect(path.toStdString());
        return info ? std::max(1, info->pages) : 1;
    };
}

} // namespace kelbrin::imaging
