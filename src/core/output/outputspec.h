#pragma once
// OutputSpec: one output of a job as a value — the format and its options,
// the size, the name scheme, the folder and whether metadata is kept. It can
// be copied, compared and stored; the run, naming, the format panel and the
// project file all read it. The enumerators of a list follow the list's order,
// which is the index a project file stores (jobsettings.cpp converts).
//
// A choice between radio buttons is an optional enum: a project file may set
// every button of a group to "False", and such a file reads and writes back as
// it was. Code that needs a value says what an unmade choice means.
#include <QString>

#include <optional>

namespace kelbrin {

enum class OutputFormat {
    Bmp = 0,
    Gif = 1,
    Jp2 = 2,
    J2c = 3,
    Jpg = 4,
    Pdf = 5,
    Png = 6,
    Tga = 7,
    Tif = 8,
    Ico = 9,
    Wbmp = 10,
    Exr = 11,
    Pnm = 12,
    Xpm = 13,
    Webp = 14,
    Avif = 15,
    Heic = 16,
    Jxl = 17,
};

enum class JpegColour { Grey8, Rgb24 };
enum class PngDepth { Rgb24, Argb32 };
enum class GifInterlace { None, Interlaced };
enum class TiffCompression { Lzw, Rle, Jpeg, Fax3, Fax4, None };
enum class TiffDepth { Mono1, Palette8, Rgb24, Rgba32 };
enum class ExrCompression { Piz, Float, None, Zip, Pxr24, B44, Luminance };

struct JpegOptions {
    int quality = 0; // 1 .. 100
    QString qualityText; // the figure shown beside the slider, as stored
    std::optional<JpegColour> colour; // unmade: colour
    // progressive (the picture comes in whole, sharper with each pass), with
    // optimised tables; otherwise baseline
    bool progressive = false;
    friend bool operator==(const JpegOptions&, const JpegOptions&) = default;
};

struct Jpeg2000Options {
    int rate = 0; // compression rate 1 .. 512
    QString rateText;
    friend bool operator==(const Jpeg2000Options&, const Jpeg2000Options&) = default;
};

struct TiffOptions {
    TiffCompression compression = TiffCompression::Lzw;
    int jpegQuality = 0; // read with TiffCompression::Jpeg only
    QString jpegQualityText;
    TiffDepth depth = TiffDepth::Mono1;
    bool oneDocument = false; // a multi-page source's pages in one file
    friend bool operator==(const TiffOptions&, const TiffOptions&) = default;
};

struct GifOptions {
    std::optional<GifInterlace> interlace; // unmade: not interlaced
    bool oneDocument = false; // an animation of a multi-page source's pages
    int frameIntervalMs = 20; // 20, 40 .. 500
    friend bool operator==(const GifOptions&, const GifOptions&) = default;
};

struct PngOptions {
    std::optional<PngDepth> depth; // unmade: without alpha
    friend bool operator==(const PngOptions&, const PngOptions&) = default;
};

struct PdfOptions {
    int quality = 0;
    QString qualityText;
    bool oneDocument = false;
    friend bool operator==(const PdfOptions&, const PdfOptions&) = default;
};

struct ExrOptions {
    ExrCompression compression = ExrCompression::Piz;
    friend bool operator==(const ExrOptions&, const ExrOptions&) = default;
};

// WebP, AVIF, HEIC and JPEG XL: a quality, and lossless where the format has it.
struct QualityOptions {
    int quality = 0;
    bool lossless = false;
    friend bool operator==(const QualityOptions&, const QualityOptions&) = default;
};

// The options of every format; a saver reads those of its own.
struct FormatOptions {
    JpegOptions jpeg;
    Jpeg2000Options jpeg2000;
    TiffOptions tiff;
    GifOptions gif;
    PngOptions png;
    PdfOptions pdf;
    ExrOptions exr;
    QualityOptions webp;
    QualityOptions avif;
    QualityOptions heic;
    QualityOptions jxl;
    friend bool operator==(const FormatOptions&, const FormatOptions&) = default;
};

// The resize list: the original size, a custom size, or a preset.
enum class ResizeChoice {
    OriginalSize,
    CustomSize,
    Photo4x6,
    Photo5x7,
    Photo6x8,
    Photo8x10,
    Avatar100x75,
    Thumbnail150x112,
    Web320x240,
    Board640x480,
    Screen800x600,
    Screen1024x768,
    Screen1280x1024,
    Screen1600x1200,
};
constexpr int kResizeChoiceCount = 14;

enum class SizeUnit { Pixels, Percent };

enum class FitMode {
    WidthDecides, // the width box, and the height box unless the ratio is kept
    FitInside, // the whole photo inside width x height
    LongEdge, // the long side becomes the width value
    ShortEdge, // the short side becomes the width value
    FillAndCrop, // width x height filled, the centre kept
};

struct OutputSize {
    ResizeChoice choice = ResizeChoice::OriginalSize;
    std::optional<SizeUnit> unit; // unmade: pixels
    QString width; // the boxes as typed
    QString height;
    bool keepAspect = false;
    QString dpi;
    FitMode fit = FitMode::WidthDecides;
    bool shrinkOnly = false;
    bool resizes() const { return choice != ResizeChoice::OriginalSize; }
    bool inPercent() const { return unit == SizeUnit::Percent; }
    friend bool operator==(const OutputSize&, const OutputSize&) = default;
};

enum class CounterDigits { One, Two, Three, Custom };
enum class DateFormat {
    DayMonthYearDashes,
    MonthDayYearDashes,
    DayMonthYearDots,
    MonthDayYearDots,
    YearMonthDayDashes, // sorts by date: 2026-03-07
};
enum class TimeSource { Photo, Now };
enum class RenameMode { OriginalName, CustomName };
enum class LetterCase { Lower, Upper };
enum class SameNamePolicy { AddNumber, Replace };

struct CounterToken {
    std::optional<CounterDigits> digits; // unmade: not padded
    QString customDigits; // the digit count of CounterDigits::Custom, as typed
    QString start; // as typed
    friend bool operator==(const CounterToken&, const CounterToken&) = default;
};

struct NameScheme {
    RenameMode mode = RenameMode::OriginalName;
    QString customName; // the name with its [tokens]
    bool changeCase = false;
    LetterCase letterCase = LetterCase::Lower;
    // [OriginalName] and the original-name mode take the file name up to its
    // last dot ("IMG_0001.edit"), not its first ("IMG_0001")
    bool nameToLastDot = false;
    SameNamePolicy sameName = SameNamePolicy::AddNumber;
    CounterToken counter;
    std::optional<TimeSource> dateSource; // unmade: now
    DateFormat dateFormat = DateFormat::DayMonthYearDashes;
    std::optional<TimeSource> timeSource; // unmade: now
    friend bool operator==(const NameScheme&, const NameScheme&) = default;
};

struct OutputFolder {
    bool besideSource = false; // each output in its source photo's folder
    QString path;
    friend bool operator==(const OutputFolder&, const OutputFolder&) = default;
};

// The metadata an output keeps (the list's order).
enum class MetadataChoice {
    FromAttributes = -1, // a project from before the list: "attributes" decides, all or none
    KeepAll = 0,
    AllButLocation = 1, // GPS and every location field removed
    CameraDateCopyright = 2, // camera, lens, exposure, dates, author, copyright
    RemoveAll = 3,
};

// The colours of an output of a format that holds a colour profile.
enum class ColourOut {
    KeepProfile, // the photo's pixels and profile (wide-gamut ones too)
    ConvertToSrgb, // converted to sRGB, without a profile
};

struct OutputSpec {
    // what the user calls the output ("Web", "Thumbnails"); empty: "Output N"
    QString name;
    OutputFormat format = OutputFormat::Jpg;
    FormatOptions options;
    OutputSize size;
    NameScheme naming;
    OutputFolder folder;
    // the "date and attributes" box: the file's date, a PDF's document
    // information and, in projects from before the metadata list, the tags
    bool keepMetadata = false;
    MetadataChoice metadata = MetadataChoice::FromAttributes;
    ColourOut colour = ColourOut::KeepProfile;
    // "At most N KB" of JPEG, WebP, AVIF and JPEG XL, as typed; 0 or empty:
    // no limit
    QString maxKB;
    // every photo of the list (every page of each) in one document, for a
    // format that holds several pages (isListDocument)
    bool listDocument = false;
    // in the output folder, the photos' own folders below the deepest one
    // they all share ("2023/Rome/"), made as needed
    bool keepFolders = false;
    // the metadata choice in force: the list's, or the attributes box's
    MetadataChoice keptMetadata() const
    {
        if (metadata != MetadataChoice::FromAttributes)
            return metadata;
        return keepMetadata ? MetadataChoice::KeepAll : MetadataChoice::RemoveAll;
    }
    friend bool operator==(const OutputSpec&, const OutputSpec&) = default;
};

} // namespace kelbrin
