#pragma once
// An imaging object (Imaging1, Imaging2, ... of the windows and the run): one
// current image, named by a handle, on which the operations act in place, and
// the documents (multi-frame GIF, multi-page TIFF, PDF) built from images.
//
// Every operation records its outcome: imagingStatus() reads 0 after success,
// otherwise a non-zero ImagingStatus code, with the reason in
// imagingMessage(). No exception leaves an operation.
//
// Threads: one imaging object is used by one thread at a time; objects on
// different threads may run at once (the handle table is shared and locked).
#include "engine/image.h"
#include "engine/multipage.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace kelbrin::platform {

enum ImagingStatus : qint32 {
    StatusOk = 0,
    StatusGenericError = 1,
    StatusInvalidParameter = 2,
    StatusNoImage = 3, // no current image, or a handle that names none
    StatusCannotOpen = 4, // missing, unreadable, damaged or unsupported file
    StatusCannotSave = 5,
    StatusTooLarge = 6, // above the pixel limit
};

// GDI+ numbering of interpolation modes; 7 is the one the run asks for.
inline constexpr qint32 kInterpolationHighQualityBicubic = 7;

class ImagingEngine {
public:
    ImagingEngine();
    ~ImagingEngine(); // releases the current image
    ImagingEngine(const ImagingEngine&) = delete;
    ImagingEngine& operator=(const ImagingEngine&) = delete;

    // --- images ---------------------------------------------------------------
    // Loads page 1 of a file; the new image becomes current. Returns its
    // handle, 0 on failure.
    qint32 loadImageFromFile(const QString& path);
    // A copy of the image a handle names becomes current (a page the viewer
    // rendered, for example); both handles stay valid until released.
    void adoptImageHandle(qint32 handle);
    qint32 currentImageHandle() const { return m_current; }
    // A new handle naming a copy of the image; 0 on failure.
    qint32 cloneImage(qint32 handle);
    // Frees an image or a document. Releasing the current image leaves none.
    void releaseImage(qint32 handle);
    // Releases the current image.
    void closeImage();
    qint32 imageWidth();
    qint32 imageHeight();
    qint32 imagingStatus() const { return m_status; }
    QString imagingMessage() const { return m_message; }

    // Pages of a TIFF (frames of a GIF) that an image handle was loaded from;
    // selecting page n (1-based) makes it the picture of that handle and
    // current.
    qint32 tiffPageCount(qint32 handle);
    void selectTiffPage(qint32 handle, qint32 page);
    qint32 gifFrameCount(qint32 handle);
    void selectGifFrame(qint32 handle, qint32 frame);

    // --- output preparation (on the current image) ------------------------------
    float horizontalResolution();
    float verticalResolution();
    void setHorizontalResolution(float dpi);
    void setVerticalResolution(float dpi);
    // Every interpolation mode resamples as 7 does: bicubic, averaging areas
    // when shrinking.
    void resizeImage(qint32 width, qint32 height, qint32 interpolation);
    void resizeToWidthKeepRatio(qint32 width, qint32 interpolation);
    void resizeToHeightKeepRatio(qint32 height, qint32 interpolation);
    void convertTo1Bit();
    void convertTo8BitGray();
    void convertTo8BitPalette();
    void convertTo24BitRGB();
    void convertTo32BitARGB();
    // Removes EXIF, XMP and IPTC; the colour profile stays.
    void clearImageTags();

    // --- saving the current image -------------------------------------------------
    void saveAsBmp(const QString& path);
    void saveAsGif(const QString& path);
    void saveAsGifInterlaced(const QString& path);
    void saveAsPng(const QString& path);
    void saveAsTga(const QString& path);
    void saveAsIco(const QString& path);
    void saveAsWbmp(const QString& path);
    void saveAsPnm(const QString& path);
    void saveAsXpm(const QString& path);
    void saveAsJpeg(const QString& path, qint32 quality);
    // rate: the compression ratio 1..512.
    void saveAsJpeg2000(const QString& path, qint32 rate);
    void saveAsJpeg2000Codestream(const QString& path, qint32 rate);
    // code: LZW 2, Fax3 3, Fax4 4, PackBits 5, none 6.
    void saveAsTiff(const QString& path, qint32 code);
    void saveAsTiffJpeg(const QString& path, qint32 quality);
    // code: Piz 8, Float 1, none 2, Zip 4, Pxr24 16, B44 32, luminance/chroma 64.
    void saveAsExr(const QString& path, qint32 code);

    // --- multi-frame GIF ------------------------------------------------------------
    // A document whose first frame is a copy of the image; returns its handle.
    qint32 beginMultiFrameGif(qint32 imageHandle);
    void addGifFrame(qint32 documentHandle, qint32 imageHandle);
    // frame from 1; delay in hundredths of a second.
    void setGifFrameDelay(qint32 documentHandle, qint32 frame, qint32 delay);
    // How many times the animation plays; 0 for ever.
    void setGifAnimationOption(qint32 documentHandle, qint32 value);
    void saveMultiFrameGif(qint32 documentHandle, const QString& path);

    // --- multi-page TIFF --------------------------------------------------------------
    qint32 beginMultiPageTiff(qint32 imageHandle);
    void addTiffPage(qint32 documentHandle, qint32 imageHandle);
    // code as saveAsTiff; any other value from 1 to 100 writes JPEG pages at
    // that quality (the run passes the TIFF quality for its "JPEG" entry).
    void saveMultiPageTiff(qint32 documentHandle, const QString& path, qint32 code);
    // JPEG pages at a quality 1..100, without the ambiguity of qualities 2 to 6.
    void saveMultiPageTiffJpeg(qint32 documentHandle, const QString& path, qint32 quality);
    // Nothing to finish: documents are freed by releaseImage.
    void endMultiPageTiff();

    // --- PDF (one document per imaging object at a time) -------------------------------
    void setPdfImageQuality(qint32 quality);
    // The five texts are title, author, subject, keywords, creator. The two
    // numbers and the two trailing texts are accepted and not used.
    void beginPdfDocument(const QString& path, const QString& title, const QString& author,
        const QString& subject, const QString& keywords, const QString& creator,
        qint32 reserved1 = 0, qint32 reserved2 = -1, const QString& reserved3 = {},
        const QString& reserved4 = {});
    // A copy of the image becomes the document's next image; returns its
    // number from 1 (0 on failure).
    qint32 addPdfImage(qint32 imageHandle);
    // Size of image n at its resolution, in points.
    float pdfImageWidth(qint32 imageNumber);
    float pdfImageHeight(qint32 imageNumber);
    void setPdfPageSize(float width, float height);
    void newPdfPage();
    void drawPdfImage(qint32 imageNumber, float left, float top, float width, float height);
    void endPdfPage();
    // Writes the file and ends the document.
    void endPdfDocument();

private:
    bool ok();
    bool fail(ImagingStatus status, const QString& message);
    bool fail(ImagingStatus status, const std::string& message);
    // The current image, or a failure recorded when there is none.
    std::optional<engine::Image> current();
    void replaceCurrent(const engine::Image& image);
    qint32 pageCount(qint32 handle);
    void selectPage(qint32 handle, qint32 page);
    template<class F> void guard(F&& body);
    template<class Save> void save(const QString& path, Save&& save);

    struct Pdf {
        std::string path;
        engine::PdfInfo info;
        std::vector<engine::Image> images;
        std::vector<engine::PdfPage> pages;
        engine::PdfPage pending;
        bool pageOpen = false;
        float pageWidth = 0;
        float pageHeight = 0;
    };

    qint32 m_current = 0;
    qint32 m_status = StatusOk;
    QString m_message;
    qint32 m_pdfQuality = 75;
    std::optional<Pdf> m_pdf;
};

} // namespace kelbrin::platform
