/*
 * Builds the Format box: a format list, a size limit, metadata and colour lists, and a stack of
 * per-format option panels, each control named after its setting key. Every change goes through
 * JobBinding into the main window's job settings, then refresh() reads those settings back into
 * every control. It also picks which panel the stack shows and which controls are visible or
 * enabled. refresh() runs under an Updating guard, so the values it sets do not re-enter the
 * change handlers. The constructor leaves placeholder values until the first refresh() call.
 */
#include "gui/output/formatbox.h"

#include "core/app/numbers.h"
#include "core/output/naming.h"
#include "core/output/outputformat.h"
#include "gui/output/formatcaptions.h"
#include "gui/output/widgetmaking.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelbrin::gui {

namespace {

// Marked for translation under FormatBox's context, so that the tr() calls of the TIF, GIF and PDF
// check boxes find its translation; the same text also becomes their tooltip.
const char* const kSingleDocument = QT_TRANSLATE_NOOP("kelbrin::gui::FormatBox",
    "Save as single multi-page document (only valid for multi-page PDF, TIF, GIF source photos)");

// Every panel made here gets a QGridLayout, which gridOf relies on. Column 0 holds captions,
// column 1 sliders or lists, column 2 a slider's number, and column 3 either a wide control or
// empty room.
QGroupBox* panel(const char* name, QWidget* parent)
{
    auto* box = make::named(new QGroupBox(parent), name);
    // A plain area under the list: no frame of its own, so that the long
    // captions keep their room.
    box->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin: 0px; padding: 0px; }"));
    auto* grid = new QGridLayout(box);
    // No side or bottom margin, and 4 pixels on top to part the panel from the format list above.
    grid->setContentsMargins(0, 4, 0, 0);
    // sliders (column 1) grow with the window up to their maximum width; the
    // rest of the room stays empty at the right rather than stretching the
    // other controls
    grid->setColumnStretch(1, 2);
    // Spare width splits 2:1 between the sliders and column 3; for example 300 spare pixels give
    // 200 to column 1 and 100 to column 3, until a slider reaches its 720-pixel maximum.
    grid->setColumnStretch(3, 1);
    return box;
}

// Valid only for boxes made by panel(), whose layout is always a QGridLayout; any other box would
// make this cast wrong.
QGridLayout* gridOf(QGroupBox* box)
{
    return static_cast<QGridLayout*>(box->layout());
}

// One row of a radio pair in its own group, so that the pairs of different
// panels do not exclude each other.
QWidget* radioRow(QRadioButton* a, QRadioButton* b, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addStretch(1);
    // A QButtonGroup is exclusive by default, so checking one radio of the pair unchecks its
    // partner; the group is a child of the row and is deleted with it.
    auto* group = new QButtonGroup(row);
    group->addButton(a);
    group->addButton(b);
    return row;
}

// Selecting one radio of an exclusive pair clears the other.
void select(QAbstractButton* button, bool on)
{
    // A false value does nothing: refresh() calls this for both radios of a pair, and the call
    // with true checks one radio, which clears the other through its group.
    if (on)
        button->setChecked(true);
}

} // namespace

// Parts must be made in this order: makeSlider parents each slider to its value label's parent,
// and makeQualityPanel places its boxes in m_panels.
FormatBox::FormatBox(const JobBinding& binding, QWidget* parent)
    : QGroupBox(tr("Format"), parent)
    , m_binding(binding)
{
    setObjectName(QStringLiteral("gbFormat"));
    auto* layout = new QVBoxLayout(this);
    // kBoxMargins comes from jobbinding.h's includes and is shared by the output boxes.
    layout->setContentsMargins(kBoxMargins);

    auto* top = new QHBoxLayout;
    top->addWidget(make::label("lblPhotoFormat", tr("Output Format:"), this));
    QStringList formats;
    // The list's row numbers are what the handler passes to apply("cboPhotoFormat"), so the order
    // of outputFormats() gives each index its meaning.
    for (const OutputFormatInfo& format : outputFormats())
        formats << formatCaption(format.format);
    m_format = make::list("cboPhotoFormat", formats, this);
    top->addWidget(m_format);
    top->addSpacing(12);
    // a size limit, for the formats whose quality can be searched
    m_maxKBLabel = make::label("lblMaxKB", tr("At most"), this);
    m_maxKB = make::named(new QLineEdit(this), "txtMaxKB");
    // Only whole numbers from 0 to 99999999 can be typed, so the text handed to the binding is
    // always digits or empty.
    m_maxKB->setValidator(new QIntValidator(0, 99999999, m_maxKB));
    m_maxKB->setToolTip(
        tr("For each photo, the highest quality (up to the one set) whose file is at most this "
           "many KB (1 KB = 1000 bytes); a photo that is larger even at the lowest quality is "
           "saved at it and marked. 0: no limit."));
    m_maxKB->setPlaceholderText(tr("no limit"));
    // room for seven digits, or for the empty box's word where that is longer
    const QFontMetrics metrics = m_maxKB->fontMetrics();
    // Width of seven digits, or of the placeholder text if that is longer in the current font and
    // language, plus two average characters for the frame.
    m_maxKB->setMaximumWidth(std::max(metrics.horizontalAdvance(QStringLiteral("0000000")),
                                 metrics.horizontalAdvance(m_maxKB->placeholderText()))
        + 2 * metrics.averageCharWidth());
    // The buddy lets the label's shortcut move focus into the box.
    m_maxKBLabel->setBuddy(m_maxKB);
    m_maxKBUnit = make::label("lblMaxKBUnit", tr("KB"), this);
    top->addWidget(m_maxKBLabel);
    top->addWidget(m_maxKB);
    top->addWidget(m_maxKBUnit);
    top->addStretch(1);
    layout->addLayout(top);

    // Holds one panel per format group; refresh() shows one at a time.
    m_panels = new QStackedWidget(this);
    layout->addWidget(m_panels);
    // for every format that holds several pages
    m_listDocument = make::check("chkOneDocument", tr("All photos in one document"), this);
    m_listDocument->setToolTip(
        tr("Every page of every photo of the list in one file, in list order, named after the "
           "first photo"));
    layout->addWidget(m_listDocument);
    // Added first, at index 0; panelFor returns it for every format without a panel of its own.
    m_none = new QWidget(m_panels);
    m_panels->addWidget(m_none);

    // what the photo's metadata and colours become, for every format
    auto* publish = new QHBoxLayout;
    // Row order must match the values of keptMetadata(), since refresh() casts that value straight
    // to the index.
    m_metadata = make::list("cboMetadata",
        { tr("Keep all"), tr("Keep all but location"), tr("Keep camera, date and copyright only"),
            tr("Remove all") },
        this);
    m_metadata->setToolTip(
        tr("Location: the GPS position in EXIF and every place named in XMP and IPTC (city, "
           "country, sublocation). Camera, date and copyright: the camera, lens and exposure, "
           "when the photo was taken, its author and copyright; serial numbers, captions and "
           "keywords go. The colour profile stays with every choice."));
    // Row 0 and row 1 match the values of s.output.colour, which refresh() casts to the index.
    m_colourOut = make::list(
        "cboColourOut", { tr("Keep the photo's profile"), tr("Convert to sRGB") }, this);
    m_colourOut->setToolTip(
        tr("Convert to sRGB: wide-gamut photos (Display P3 from phones, Adobe RGB from cameras) "
           "show the same everywhere, also where profiles are ignored. Keep: the photo's own "
           "colours and profile, for archives and printing."));
    auto* metadataLabel = make::label("lblMetadata", tr("Metadata:"), this);
    metadataLabel->setBuddy(m_metadata);
    auto* colourLabel = make::label("lblColourOut", tr("Colour:"), this);
    colourLabel->setBuddy(m_colourOut);
    publish->addWidget(metadataLabel);
    publish->addWidget(m_metadata);
    publish->addSpacing(12);
    publish->addWidget(colourLabel);
    publish->addWidget(m_colourOut);
    publish->addStretch(1);
    layout->addLayout(publish);

    // JPG
    m_jpg = panel("gbJPG", m_panels);
    // "75" only shows until refresh() writes the setting's own text.
    m_jpgValue = make::label("lblJPGValue", QStringLiteral("75"), m_jpg);
    m_jpgQuality = makeSlider("sldJPGQuality", 1, 100, m_jpgValue);
    m_jpg8 = make::radio("rbJPG8bpp", tr("Grayscale - 8 bpp"), m_jpg);
    m_jpg24 = make::radio("rbJPG24bpp", tr("RGB - 24 bpp"), m_jpg);
    gridOf(m_jpg)->addWidget(make::label("lblJPGQuality", tr("Quality:"), m_jpg), 0, 0);
    gridOf(m_jpg)->addWidget(m_jpgQuality, 0, 1);
    gridOf(m_jpg)->addWidget(m_jpgValue, 0, 2);
    gridOf(m_jpg)->addWidget(make::label("lblJPGColor", tr("Color / Bit Depth:"), m_jpg), 1, 0);
    gridOf(m_jpg)->addWidget(radioRow(m_jpg8, m_jpg24, m_jpg), 1, 1, 1, 2);
    m_jpgProgressive = make::check("chkProgressiveJPEG", tr("Progressive, optimised"), m_jpg);
    m_jpgProgressive->setToolTip(
        tr("Saved in passes, each sharper than the last, with tables fitted to the photo: "
           "usually smaller at the same quality, and shown whole at once while it loads"));
    // beside the quality: a third row would crowd the box at scale 2
    gridOf(m_jpg)->addWidget(m_jpgProgressive, 0, 3);

    // JP2 and J2C
    m_jpg2000 = panel("gbJPG2000", m_panels);
    m_jp2Value = make::label("lblJPEG2000Rate", QStringLiteral("16"), m_jpg2000);
    // A rate from 1 to 512, the widest of the slider ranges.
    m_jp2Rate = makeSlider("sldJPEG2000CompressRate", 1, 512, m_jp2Value);
    gridOf(m_jpg2000)->addWidget(
        make::label("lblJPG2000CompressRate", tr("Compression Rate:"), m_jpg2000), 0, 0);
    gridOf(m_jpg2000)->addWidget(m_jp2Rate, 0, 1);
    gridOf(m_jpg2000)->addWidget(m_jp2Value, 0, 2);

    // TIF
    m_tiff = panel("gbTIFF", m_panels);
    // refresh() reads this index through binding.number, not from an enum, so the row order must
    // match the setting's own list.
    m_tiffCompression = make::list("cboTIFFCompression",
        { tr("LZW - Best Quality / Large Size"), tr("RLE - Best Quality / Large Size"),
            tr("JPEG - Best Quality / Medium Size"), tr("Fax3 - Fax Quality / Small Size"),
            tr("Fax4 - Fax Quality / Small Size"), tr("None - Best Quality / Large Size") },
        m_tiff);
    m_tiffQualityLabel = make::label("lblTIFFQuality", tr("Quality:"), m_tiff);
    m_tiffQualityValue = make::label("lblTIFFQualityRate", QStringLiteral("75"), m_tiff);
    m_tiffQuality = makeSlider("sldTIFFQuality", 1, 100, m_tiffQualityValue);
    m_tiffDepth = make::list("cboTIFFColorDepth",
        { tr("Mono 1 bpp"), tr("Palette 8 bpp"), tr("RGB 24 bpp"), tr("RGBA 32 bpp") }, m_tiff);
    m_tiffSingle = make::check("chkTIFFSingle", tr(kSingleDocument), m_tiff);
    QGridLayout* tiff = gridOf(m_tiff);
    tiff->addWidget(make::label("lblTIFFCompression", tr("Compression:"), m_tiff), 0, 0);
    tiff->addWidget(m_tiffCompression, 0, 1, 1, 2);
    tiff->addWidget(m_tiffQualityLabel, 1, 0);
    tiff->addWidget(m_tiffQuality, 1, 1);
    tiff->addWidget(m_tiffQualityValue, 1, 2);
    tiff->addWidget(make::label("lblTIFFColorDepth", tr("Color / Bit Depth:"), m_tiff), 2, 0);
    tiff->addWidget(m_tiffDepth, 2, 1, 1, 2);
    tiff->addWidget(m_tiffSingle, 3, 0, 1, 3);

    // GIF
    m_gif = panel("gbGIF", m_panels);
    m_gifNoInterlace = make::radio("rbGIFNoInterlace", tr("No Interlace"), m_gif);
    m_gifInterlace = make::radio("rbGIFInterlace", tr("Interlace"), m_gif);
    m_gifSingle = make::check("chkGIFSingle", tr(kSingleDocument), m_gif);
    m_frameIntervalLabel = make::label("lblFrameInterval", tr("Frame Interval (ms):"), m_gif);
    QStringList intervals;
    // Builds 25 entries: 20, 40, … 500 milliseconds.
    for (int ms = 20; ms <= 500; ms += 20)
        intervals << QString::number(ms);
    m_frameInterval = make::list("cboGIFFrameInterval", intervals, m_gif);
    QGridLayout* gif = gridOf(m_gif);
    gif->addWidget(make::label("lblGIFInterlace", tr("Interlace Type:"), m_gif), 0, 0);
    gif->addWidget(radioRow(m_gifNoInterlace, m_gifInterlace, m_gif), 0, 1, 1, 2);
    gif->addWidget(m_gifSingle, 1, 0, 1, 3);
    gif->addWidget(m_frameIntervalLabel, 2, 0);
    // Left-aligned so the short list keeps its own width instead of filling the slider column.
    gif->addWidget(m_frameInterval, 2, 1, Qt::AlignLeft);

    // EXR
    m_exr = panel("gbEXR", m_panels);
    m_exrCompression = make::list("cboEXRCompression",
        { tr("Piz Compression"), tr("Float Compression"), tr("No Compression"),
            tr("Zip Compression"), tr("Pxr24 Float Compression"), tr("B44 Float Compression"),
            tr("LC Compression") },
        m_exr);
    gridOf(m_exr)->addWidget(make::label("lblEXRCompression", tr("Compression:"), m_exr), 0, 0);
    gridOf(m_exr)->addWidget(m_exrCompression, 0, 1);

    // PDF
    m_pdf = panel("gbPDF", m_panels);
    m_pdfValue = make::label("lblPDFQualityValue", QStringLiteral("75"), m_pdf);
    m_pdfQuality = makeSlider("sldPDFQuality", 1, 100, m_pdfValue);
    m_pdfSingle = make::check("chkPDFSingle", tr(kSingleDocument), m_pdf);
    gridOf(m_pdf)->addWidget(make::label("lblPDFQuality", tr("Quality:"), m_pdf), 0, 0);
    gridOf(m_pdf)->addWidget(m_pdfQuality, 0, 1);
    gridOf(m_pdf)->addWidget(m_pdfValue, 0, 2);
    gridOf(m_pdf)->addWidget(m_pdfSingle, 1, 0, 1, 3);

    // PNG
    m_png = panel("gbPNG", m_panels);
    m_png24 = make::radio("rbPNG24", tr("RGB - 24 bpp"), m_png);
    m_png32 = make::radio("rbPNG32", tr("ARGB - 32 bpp"), m_png);
    gridOf(m_png)->addWidget(make::label("Label1", tr("Color / Bit Depth:"), m_png), 0, 0);
    gridOf(m_png)->addWidget(radioRow(m_png24, m_png32, m_png), 0, 1);

    // WebP, AVIF, HEIC, JPEG XL
    m_webpPanel = makeQualityPanel("WEBP", true);
    m_avifPanel = makeQualityPanel("AVIF", false);
    m_heicPanel = makeQualityPanel("HEIC", false);
    m_jxlPanel = makeQualityPanel("JXL", true);
    m_webp = m_webpPanel.box;
    m_avif = m_avifPanel.box;
    m_heic = m_heicPanel.box;
    m_jxl = m_jxlPanel.box;
    // Both JPEG-2000 variants share one panel; formats missing from this map (BMP, TGA, ICO, WBMP,
    // PNM, XPM) fall back to m_none in panelFor.
    m_panelOf = { { OutputFormat::Gif, m_gif }, { OutputFormat::Jp2, m_jpg2000 },
        { OutputFormat::J2c, m_jpg2000 }, { OutputFormat::Jpg, m_jpg },
        { OutputFormat::Pdf, m_pdf }, { OutputFormat::Png, m_png }, { OutputFormat::Tif, m_tiff },
        { OutputFormat::Exr, m_exr }, { OutputFormat::Webp, m_webp },
        { OutputFormat::Avif, m_avif }, { OutputFormat::Heic, m_heic },
        { OutputFormat::Jxl, m_jxl } };

    // The caption is long and can be cut off in a narrow window, so it is repeated as a tooltip.
    for (QCheckBox* single : { m_tiffSingle, m_gifSingle, m_pdfSingle })
        single->setToolTip(single->text());
    for (QGroupBox* box :
        { m_jpg, m_jpg2000, m_tiff, m_gif, m_exr, m_pdf, m_png, m_webp, m_avif, m_heic, m_jxl }) {
        // An empty stretching row below the last used one keeps each panel's controls at the top
        // when the stack is taller.
        gridOf(box)->setRowStretch(gridOf(box)->rowCount(), 1);
        m_panels->addWidget(box);
    }
    // The value labels keep their width while the number changes.
    for (QLabel* value : { m_jpgValue, m_jp2Value, m_tiffQualityValue, m_pdfValue,
             m_webpPanel.value, m_avifPanel.value, m_heicPanel.value, m_jxlPanel.value })
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));

    // --- reactions ---------------------------------------------------------------
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means the list was emptied; it carries no choice and is ignored.
        if (m_updating || index < 0)
            return;
        m_binding.apply("cboPhotoFormat", index);
        // refresh() then sets m_format again under the guard, so this handler does not run twice.
        refresh();
        // Emitted only for a user's change, never for the values refresh() sets.
        Q_EMIT formatChanged();
    });
    // Connects a list so that its row index goes to the setting named by key; key is always a
    // string literal, so the captured pointer stays valid for the connection's life.
    auto onIndex = [this](QComboBox* box, const char* key, bool markModified) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, key, markModified](int index) {
            if (m_updating || index < 0)
                return;
            m_binding.apply(key, index, markModified);
            refresh();
        });
    };
    onIndex(m_tiffCompression, "cboTIFFCompression", true);
    onIndex(m_metadata, "cboMetadata", true);
    onIndex(m_colourOut, "cboColourOut", true);
    // textEdited fires only for typing, not for refresh()'s setText. Empty text is stored as "0",
    // which means no limit. No refresh() follows, so the box keeps exactly what was typed.
    connect(m_maxKB, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_updating)
            return;
        m_binding.apply("txtMaxKB", text.isEmpty() ? QStringLiteral("0") : text);
    });
    onIndex(m_tiffDepth, "cboTIFFColorDepth", true);
    // These two have no reaction of their own and leave the project unmarked.
    onIndex(m_exrCompression, "cboEXRCompression", false);
    onIndex(m_frameInterval, "cboGIFFrameInterval", false);

    // Connects a radio or check box. A check box reports both states, but for a radio only the
    // newly checked one is applied: the partner's toggled(false) would otherwise reach the binding
    // as well.
    auto onToggle = [this](QAbstractButton* button, const char* key, bool markModified) {
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        connect(button, &QAbstractButton::toggled, this, [this, key, markModified, radio](bool on) {
            // a radio pair reports the newly selected one
            if (m_updating || (!on && radio))
                return;
            m_binding.applyChecked(key, on, markModified);
            refresh();
        });
    };
    onToggle(m_jpg8, "rbJPG8bpp", true);
    onToggle(m_jpg24, "rbJPG24bpp", true);
    onToggle(m_jpgProgressive, "chkProgressiveJPEG", true);
    onToggle(m_gifNoInterlace, "rbGIFNoInterlace", true);
    onToggle(m_gifInterlace, "rbGIFInterlace", true);
    // The PNG radios pass false, so changing them leaves the project unmarked.
    onToggle(m_png24, "rbPNG24", false);
    onToggle(m_png32, "rbPNG32", false);
    onToggle(m_tiffSingle, "chkTIFFSingle", true);
    onToggle(m_gifSingle, "chkGIFSingle", true);
    onToggle(m_pdfSingle, "chkPDFSingle", true);
    onToggle(m_listDocument, "chkOneDocument", true);
    onToggle(m_webpPanel.lossless, "chkWEBPLossless", true);
    onToggle(m_jxlPanel.lossless, "chkJXLLossless", true);

    // Each quality or rate slider writes its value under its own key and then refreshes so its
    // number label follows.
    for (auto [slider, key] : { std::pair { m_jpgQuality, "sldJPGQuality" },
             std::pair { m_jp2Rate, "sldJPEG2000CompressRate" },
             std::pair { m_tiffQuality, "sldTIFFQuality" },
             std::pair { m_pdfQuality, "sldPDFQuality" },
             std::pair { m_webpPanel.quality, "sldWEBPQuality" },
             std::pair { m_avifPanel.quality, "sldAVIFQuality" },
             std::pair { m_heicPanel.quality, "sldHEICQuality" },
             std::pair { m_jxlPanel.quality, "sldJXLQuality" } }) {
        // key is captured by copy through an init-capture because structured bindings cannot be
        // captured directly before C++20. valueChanged fires at each step of a drag, so every step
        // is applied.
        connect(slider, &QSlider::valueChanged, this, [this, key = key](int value) {
            if (m_updating)
                return;
            m_binding.apply(key, value);
            refresh();
        });
    }
}

QSlider* FormatBox::makeSlider(const char* name, int min, int max, QLabel* valueLabel)
{
    // Parented to the value label's parent, so the label must already sit in its panel.
    auto* slider = make::named(new QSlider(Qt::Horizontal, valueLabel->parentWidget()), name);
    slider->setRange(min, max);
    slider->setSingleStep(1);
    // Arrow keys move by 1; Page Up and Page Down by 5.
    slider->setPageStep(5);
    // At least 260 pixels; at most 720 pixels, the cap panel()'s column stretch grows the slider
    // up to.
    slider->setMinimumWidth(260);
    slider->setMaximumWidth(720);
    return slider;
}

// Builds names from the format text: "WEBP" gives gbWEBP, lblWEBPValue, sldWEBPQuality,
// lblWEBPQuality and chkWEBPLossless. These must match the keys the constructor connects, such as
// "sldWEBPQuality".
FormatBox::QualityPanel FormatBox::makeQualityPanel(const char* format, bool withLossless)
{
    const QByteArray name(format);
    QualityPanel p;
    p.box = panel(QByteArray("gb" + name).constData(), m_panels);
    // Starts empty; refresh()'s show lambda writes the number.
    p.value = make::label(QByteArray("lbl" + name + "Value").constData(), QString(), p.box);
    p.quality = makeSlider(QByteArray("sld" + name + "Quality").constData(), 1, 100, p.value);
    QGridLayout* grid = gridOf(p.box);
    grid->addWidget(
        make::label(QByteArray("lbl" + name + "Quality").constData(), tr("Quality:"), p.box), 0, 0);
    grid->addWidget(p.quality, 0, 1);
    grid->addWidget(p.value, 0, 2);
    if (withLossless) {
        p.lossless
            = make::check(QByteArray("chk" + name + "Lossless").constData(), tr("Lossless"), p.box);
        grid->addWidget(p.lossless, 1, 0, 1, 3);
    }
    // lossless stays null when withLossless is false, and refresh() must pass a null pointer for
    // such panels.
    return p;
}

QWidget* FormatBox::panelFor(OutputFormat format) const
{
    const auto found = m_panelOf.find(format);
    // Any format missing from m_panelOf gets the empty panel, so the stack always has a valid page
    // to show.
    return found == m_panelOf.end() ? m_none : found->second;
}

void FormatBox::refresh()
{
    // The guard restores the previous flag value rather than clearing it, so a refresh nested
    // inside another still suppresses handlers until the outer one ends.
    const Updating guard(m_updating);
    const JobSettings& s = m_binding.settings();
    // The index comes through the binding, the same way the handler stored it.
    m_format->setCurrentIndex(m_binding.number("cboPhotoFormat"));
    // the panels' stack is as tall as the panel shown, not as the tallest
    QWidget* shownPanel = panelFor(s.output.format);
    // Hidden panels get an Ignored vertical policy, so the stack sizes to the shown panel;
    // updateGeometry makes the layout recompute after the switch.
    for (int i = 0; i < m_panels->count(); ++i) {
        QWidget* panel = m_panels->widget(i);
        panel->setSizePolicy(QSizePolicy::Preferred,
            panel == shownPanel ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_panels->setCurrentWidget(shownPanel);
    m_panels->updateGeometry();
    // Shown only for formats that hold several pages.
    m_listDocument->setVisible(holdsDocuments(s.output.format));
    m_listDocument->setChecked(s.output.listDocument);
    m_metadata->setCurrentIndex(static_cast<int>(s.output.keptMetadata()));
    m_colourOut->setCurrentIndex(static_cast<int>(s.output.colour));
    // Enabled only when the format's metadata support is Full; otherwise the list still shows the
    // stored choice, greyed out.
    m_colourOut->setEnabled(outputFormatInfo(s.output.format).metadata == Metadata::Full);
    // Only JPG, WebP, AVIF and JPEG XL show the size limit; HEIC does not.
    const bool limited = s.output.format == OutputFormat::Jpg
        || s.output.format == OutputFormat::Webp || s.output.format == OutputFormat::Avif
        || s.output.format == OutputFormat::Jxl;
    for (QWidget* w : std::initializer_list<QWidget*> { m_maxKBLabel, m_maxKB, m_maxKBUnit })
        w->setVisible(limited);
    // no limit shows as an empty box that says so
    const QString maxKB
        = truncatedNumber(s.output.maxKB).value_or(0) > 0 ? s.output.maxKB : QString();
    // setText would move the cursor to the end and clear the undo history, so the text is replaced
    // only when it differs.
    if (m_maxKB->text() != maxKB)
        m_maxKB->setText(maxKB);

    m_jpgQuality->setValue(s.output.options.jpeg.quality);
    // The label shows the setting's own text, not the slider's number.
    m_jpgValue->setText(s.output.options.jpeg.qualityText);
    select(m_jpg8, s.output.options.jpeg.colour == JpegColour::Grey8);
    select(m_jpg24, s.output.options.jpeg.colour == JpegColour::Rgb24);
    m_jpgProgressive->setChecked(s.output.options.jpeg.progressive);

    m_jp2Rate->setValue(s.output.options.jpeg2000.rate);
    m_jp2Value->setText(s.output.options.jpeg2000.rateText);

    m_tiffCompression->setCurrentIndex(m_binding.number("cboTIFFCompression"));
    m_tiffQuality->setValue(s.output.options.tiff.jpegQuality);
    m_tiffQualityValue->setText(s.output.options.tiff.jpegQualityText);
    // The three TIFF quality controls are enabled only when tiffQualityEnabled() says the chosen
    // compression uses it.
    for (QWidget* w :
        std::initializer_list<QWidget*> { m_tiffQualityLabel, m_tiffQuality, m_tiffQualityValue })
        w->setEnabled(s.tiffQualityEnabled());
    m_tiffDepth->setCurrentIndex(m_binding.number("cboTIFFColorDepth"));
    m_tiffSingle->setChecked(s.output.options.tiff.oneDocument);

    select(m_gifNoInterlace, s.output.options.gif.interlace == GifInterlace::None);
    select(m_gifInterlace, s.output.options.gif.interlace == GifInterlace::Interlaced);
    m_gifSingle->setChecked(s.output.options.gif.oneDocument);
    m_frameInterval->setCurrentIndex(m_binding.number("cboGIFFrameInterval"));
    // The interval label and list are enabled or disabled together with gifFrameIntervalEnabled().
    m_frameIntervalLabel->setEnabled(s.gifFrameIntervalEnabled());
    m_frameInterval->setEnabled(s.gifFrameIntervalEnabled());

    m_exrCompression->setCurrentIndex(m_binding.number("cboEXRCompression"));

    m_pdfQuality->setValue(s.output.options.pdf.quality);
    m_pdfValue->setText(s.output.options.pdf.qualityText);
    m_pdfSingle->setChecked(s.output.options.pdf.oneDocument);

    select(m_png24, s.output.options.png.depth == PngDepth::Rgb24);
    select(m_png32, s.output.options.png.depth == PngDepth::Argb32);

    // Unlike the other panels, the number label shows the plain quality value. A null lossless
    // pointer marks a panel without a check box, whose p.lossless is null and must not be touched.
    const auto show = [](const QualityPanel& p, int quality, const bool* lossless) {
        p.quality->setValue(quality);
        p.value->setText(QString::number(quality));
        if (lossless) {
            p.lossless->setChecked(*lossless);
            // a lossless file has no quality to choose
            p.quality->setEnabled(!*lossless);
            p.value->setEnabled(!*lossless);
        }
    };
    show(m_webpPanel, s.output.options.webp.quality, &s.output.options.webp.lossless);
    show(m_avifPanel, s.output.options.avif.quality, nullptr);
    show(m_heicPanel, s.output.options.heic.quality, nullptr);
    show(m_jxlPanel, s.output.options.jxl.quality, &s.output.options.jxl.lossless);
}

} // namespace kelbrin::gui
