#include "gui/viewer/photosource.h"
#include "engine/vipsimage.h"

#include "engine/load.h"

#include <QFileInfo>

#include <vips/vips8>

#include <algorithm>
#include <cstring>

namespace kelbrin::gui {

namespace {

bool isPdfLoader(const char* loader)
{
    return loader && std::strstr(loader, "Pdf") != nullptr;
}

// Brings a decoded rendering to 3-band 8-bit sRGB on white.
vips::VImage toDisplayForm(vips::VImage image)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB
        && image.interpretation() != VIPS_INTERPRETATION_B_W)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.has_alpha())
        image = image.flatten(
            vips::VImage::option()->set("background", std::vector<double> { 255.0 }));
    if (image.format() != VIPS_FORMAT_UCHAR) {
        if (image.interpretation() == VIPS_INTERPRETATION_GREY16
            || image.interpretation() == VIPS_INTERPRETATION_RGB16)
            image = image.colourspace(
                image.bands() >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W);
        image = image.cast(VIPS_FORMAT_UCHAR);
    }
    if (image.bands() < 3) {
        const vips::VImage grey = image.extract_band(0);
        image = vips::VImage::bandjoin(std::vector<vips::VImage> { grey, grey, grey });
    } else if (image.bands() > 3)
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    return image;
}

QImage toQImage(const vips::VImage& image)
{
    size_t size = 0;
    void* memory = image.write_to_memory(&size);
    const int width = image.width();
    const int height = image.height();
    QImage result(width, height, QImage::Format_RGB888);
    const auto* source = static_cast<const uchar*>(memory);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (!result.isNull() && size >= rowBytes * static_cast<size_t>(height)) {
        for (int y = 0; y < height; ++y)
            std::memcpy(result.scanLine(y), source + rowBytes * static_cast<size_t>(y), rowBytes);
    } else {
        result = QImage();
    }
    g_free(memory);
    return result;
}

} // namespace

PhotoPreview loadPreview(const QString& path, int page, const QSize& maxSize)
{
    PhotoPreview preview;
    const QFileInfo info(path);
    preview.fileExists = info.isFile();
    if (preview.fileExists) {
        preview.fileSize = info.size();
        preview.lastModified = info.lastModified();
    }
    if (!preview.fileExists) {
        preview.error = QStringLiteral("The file does not exist.");
        return preview;
    }

    // Formats libvips decodes itself are read through its thumbnailer, which
    // decodes at reduced size where it can; everything else (camera raw,
    // metafiles, the ImageMagick formats) goes through the engine's loader.
    const engine::Result<engine::DocumentInfo> document = engine::inspect(path.toStdString());
    if (!document) {
        preview.error = QString::fromStdString(document.error());
        if (preview.error.contains(QLatin1String("not in a known format")))
            preview.error = QStringLiteral("The file is not a photo in a format that can be read.");
        return preview;
    }
    const std::string& decoder = document->decoder;
    const bool ownLoader = decoder != "libraw" && decoder != "emf" && decoder != "ilbm"
        && decoder != "koala" && decoder.find("magick") == std::string::npos;
    if (!ownLoader) {
        preview.pageCount = std::max(1, document->pages);
        engine::LoadOptions options;
        options.page = std::max(0, page);
        const engine::Result<engine::Image> loaded = engine::load(path.toStdString(), options);
        if (!loaded) {
            preview.error = QString::fromStdString(loaded.error());
            return preview;
        }
        preview.fullSize = QSize(loaded->width(), loaded->height());
        try {
            vips::VImage image = vipsOf(*loaded);
            if (!maxSize.isEmpty()) {
                const double scale = std::min({ 1.0, double(maxSize.width()) / image.width(),
                    double(maxSize.height()) / image.height() });
                if (scale < 1.0)
                    image = image.resize(scale);
                preview.image = toQImage(toDisplayForm(image));
            }
            preview.opened = true;
        } catch (const vips::VError& error) {
            preview.error = QString::fromUtf8(error.what()).trimmed();
            vips_error_clear();
        }
        return preview;
    }

    const QByteArray fileName = QFile::encodeName(path);
    try {
        // Sources open the file by name without reading "[options]" out of it.
        vips::VSource headerSource = vips::VSource::new_from_file(fileName.constData());
        const char* loader = vips_foreign_find_load_source(headerSource.get_source());
        if (!loader)
            throw vips::VError(vips_error_buffer());
        const bool pdf = isPdfLoader(loader);

        vips::VOption* options = vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
        if (page > 0)
            options->set("page", page);
        if (pdf)
            options->set("dpi", kPdfPreviewDpi);
        const vips::VImage header = vips::VImage::new_from_source(headerSource, "", options);
        preview.fullSize = QSize(header.width(), header.height());
        preview.pageCount = 1;
        if (vips_image_get_typeof(header.get_image(), "n-pages"))
            preview.pageCount = std::max(1, header.get_int("n-pages"));

        if (!maxSize.isEmpty()) {
            const int width = std::min(maxSize.width(), preview.fullSize.width());
            const int height = std::min(maxSize.height(), preview.fullSize.height());
            QByteArray optionString;
            if (page > 0)
                optionString = "page=" + QByteArray::number(page);
            vips::VSource imageSource = vips::VSource::new_from_file(fileName.constData());
            vips::VImage thumbnail = vips::VImage::thumbnail_source(imageSource, std::max(1, width),
                vips::VImage::option()
                    ->set("height", std::max(1, height))
                    ->set("size", VIPS_SIZE_DOWN)
                    ->set("option_string", optionString.constData()));
            preview.image = toQImage(toDisplayForm(thumbnail));
            if (preview.image.isNull())
                throw vips::VError("The photo could not be rendered.");
        }
        preview.opened = true;
    } catch (const vips::VError& error) {
        preview.opened = false;
        preview.image = QImage();
        preview.error = QString::fromUtf8(error.what()).trimmed();
        if (preview.error.contains(QLatin1String("not in a known format")))
            preview.error = QStringLiteral("The file is not a photo in a format that can be read.");
        vips_error_clear();
    }
    return preview;
}

} // namespace kelbrin::gui
