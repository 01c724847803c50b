/*
 * The resize group chooses a preset or custom size, pixels or percent, width, height, DPI, aspect
 * ratio, fit mode and shrink-only, and shows the size the preview's photo will be saved at. As in
 * RenameBox, handlers write through the JobBinding and then call refresh(), which rewrites every
 * widget from the settings while m_updating is set. The three number boxes are wired by
 * connectBox. The settings keep a remembered width and height for each unit, so switching between
 * pixels and percent brings back the last value for that unit, and a box left empty gets its
 * remembered value back.
 */
#include "gui/output/resizebox.h"

#include "core/output/outputsize.h"
#include "gui/app/mainwindow.h"
#include "gui/filters/filterpage.h"

#include "core/output/outputsize.h"

#include "gui/output/digitedit.h"
#include "gui/output/widgetmaking.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace kelbrin::gui {

ResizeBox::ResizeBox(const JobBinding& binding, QWidget* parent)
    : QGroupBox(tr("Resize"), parent)
    , m_binding(binding)
{
    setObjectName(QStringLiteral("gbResize"));
    // The binding reads and writes this list by index, so the order of the entries is the order of
    // its values: 0 Original Size, 1 Custom Size, then the presets.
    m_size = make::list("cboResize",
        { tr("Original Size"), tr("Custom Size"), tr("Photo 4 x 6 inch (10 x 15 cm)"),
            tr("Photo 5 x 7 inch (13 x 18 cm)"), tr("Photo 6 x 8 inch (15 x 20 cm)"),
            tr("Photo  8 x 10 inch (20 x 25 cm)"), tr("100 x 75 (avatar)"),
            tr("150 x 112 (thumbnail)"), tr("320 x 240 (for websites and email)"),
            tr("640 x 480 (for message boards)"), tr("800 x 600 (15-inch monitor)"),
            tr("1024 x 768 (17-inch monitor)"), tr("1280 x 1024 (19-inch monitor)"),
            tr("1600 x 1200 (21-inch monitor)") },
        this);
    m_pixel = make::radio("rbPixel", tr("Pixels"), this);
    m_percent = make::radio("rbPercent", tr("Percents"), this);
    // A QButtonGroup is exclusive by default, so exactly one unit is checked at a time.
    auto* units = new QButtonGroup(this);
    units->addButton(m_pixel);
    units->addButton(m_percent);
    m_width = new DigitSpin("txtCustomWidth", "cmdWidthUp", "cmdWidthDown", this);
    m_height = new DigitSpin("txtCustomHeight", "cmdHeightUp", "cmdHeightDown", this);
    m_dpi = new DigitSpin("txtDPI", "cmdDPIUp", "cmdDPIDown", this);
    m_aspect = make::check("chkAspectRatio", tr("Maintain aspect ratio"), this);
    m_fit = make::list("cboFitMode",
        { tr("Width decides"), tr("Fit inside width × height"), tr("Long edge"), tr("Short edge"),
            tr("Fill width × height and crop the centre") },
        this);
    m_fit->setToolTip(tr("How the size boxes fit the photo: portrait and landscape "
                         "photos alike with every mode but \"Width decides\""));
    m_shrink = make::check("chkShrinkOnly", tr("Only shrink, never enlarge"), this);
    QLabel* width = make::label("lblWidth", tr("Width:"), this);
    QLabel* height = make::label("lblHeight", tr("Height:"), this);
    m_widthLabel = width;
    m_heightLabel = height;
    QLabel* dpi = make::label("lblDPI", tr("DPI:"), this);
    for (DigitSpin* spin : { m_width, m_height, m_dpi })
        spin->edit()->setMaximumWidth(70);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_size, 0, 0, 1, 5);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(m_pixel);
    unitRow->addWidget(m_percent);
    unitRow->addStretch(1);
    grid->addLayout(unitRow, 1, 0, 1, 4);
    grid->addWidget(width, 2, 0);
    grid->addWidget(m_width, 2, 1);
    grid->addWidget(height, 2, 2);
    grid->addWidget(m_height, 2, 3);
    grid->addWidget(m_aspect, 3, 0, 1, 4);
    QLabel* fit = make::label("lblFitMode", tr("Fit:"), this);
    grid->addWidget(fit, 4, 0);
    grid->addWidget(m_fit, 4, 1, 1, 4);
    grid->addWidget(m_shrink, 5, 0, 1, 4);
    grid->addWidget(dpi, 6, 0);
    grid->addWidget(m_dpi, 6, 1);
    // what the preview's photo becomes, beside the DPI (no row of its own)
    m_result = make::label("lblResultSize", QString(), this);
    m_result->setToolTip(tr("The size the photo shown in the preview is saved at"));
    grid->addWidget(m_result, 6, 2, 1, 3);
    // Width and Height sit side by side with their arrows; the room beyond
    // them stays empty at the right.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(7, 1);

    // These widgets are enabled and disabled together. The size list is not among them, so it
    // stays usable and can turn them back on.
    m_inputs = { m_pixel, m_percent, width, m_width, height, m_height, m_aspect, fit, m_fit,
        m_shrink, dpi, m_dpi };

    connect(m_size, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        // refresh follows each apply so the widgets show whatever the binding changed along with
        // the choice.
        m_binding.apply("cboResize", index);
        refresh();
    });
    for (auto [button, key] :
        { std::pair { m_pixel, "rbPixel" }, std::pair { m_percent, "rbPercent" } }) {
        // Switching units also emits toggled(false) from the radio turned off; only the one turned
        // on writes, so one switch is written once.
        connect(button, &QRadioButton::toggled, this, [this, key = key](bool on) {
            if (m_updating || !on)
                return;
            m_binding.applyChecked(key, true);
            refresh();
        });
    }
    connect(m_aspect, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_binding.applyChecked("chkAspectRatio", on);
        refresh();
    });
    connect(m_fit, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        m_binding.apply("cboFitMode", index);
        refresh();
    });
    connect(m_shrink, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        // No refresh follows; the widgets already show the new state.
        m_binding.applyChecked("chkShrinkOnly", on);
    });
    connectBox(Box::Width, m_width);
    connectBox(Box::Height, m_height);
    connectBox(Box::Dpi, m_dpi);
}

const char* ResizeBox::keyOf(Box box) const
{
    // Dpi falls through to the last return, which also catches any other value.
    switch (box) {
    case Box::Width:
        return "txtCustomWidth";
    case Box::Height:
        return "txtCustomHeight";
    case Box::Dpi:
        break;
    }
    return "txtDPI";
}

// The reference points into the settings, so assigning to it changes the job directly. Width and
// height use the slot of the current unit: in Percent, the width goes to percentWidth. DPI has a
// single slot.
QString& ResizeBox::remembered(Box box) const
{
    JobSettings& s = m_binding.settings();
    switch (box) {
    case Box::Width:
        return s.output.size.unit == SizeUnit::Percent ? s.remembered.percentWidth
                                                       : s.remembered.pixelWidth;
    case Box::Height:
        return s.output.size.unit == SizeUnit::Percent ? s.remembered.percentHeight
                                                       : s.remembered.pixelHeight;
    case Box::Dpi:
        break;
    }
    return s.remembered.dpi;
}

// These limits bind only the up arrow: 9999 for DPI, 100 for percent, 9000 for pixels. Typed
// values are not checked here.
int ResizeBox::upperLimit(Box box) const
{
    if (box == Box::Dpi)
        return 9999;
    return m_binding.settings().output.size.unit == SizeUnit::Percent ? 100 : 9000;
}

void ResizeBox::connectBox(Box box, DigitSpin* spin)
{
    DigitEdit* edit = spin->edit();
    connect(edit, &QLineEdit::textChanged, this, [this, box](const QString& text) {
        // an emptied box waits for more typing or for the focus to leave
        if (m_updating || text.isEmpty())
            return;
        // m_quiet is set only while focusLeft puts back a remembered value, so that restore
        // reaches apply with false.
        m_binding.apply(keyOf(box), text, !m_quiet);
        refresh();
    });
    // The value on entry is remembered for the current unit, so a box emptied and then left gets
    // it back.
    connect(edit, &DigitEdit::focusEntered, this, [this, box, edit] {
        if (!m_updating)
            remembered(box) = edit->text();
    });
    connect(edit, &DigitEdit::focusLeft, this, [this, box, edit] {
        if (m_updating)
            return;
        // Leaving width or height with text remembers it for the unit; DPI is remembered only on
        // entry and by the arrows. A box left empty gets its remembered value, so width 800 in
        // pixels, deleted and tabbed away from, shows "800" again. The restored text goes through
        // the textChanged handler, and the earlier m_quiet is put back afterwards.
        if (box != Box::Dpi && !edit->text().isEmpty()) {
            remembered(box) = edit->text();
        } else if (edit->text().isEmpty()) {
            const bool quiet = m_quiet;
            m_quiet = true;
            edit->setText(remembered(box));
            m_quiet = quiet;
        }
    });
    // The arrows never take the focus, so the value they leave is remembered
    // for the unit at once (as leaving the box would); otherwise switching
    // the unit and back would bring the old value back.
    connect(spin->upButton(), &QToolButton::clicked, this, [this, box, edit] {
        // At 100 percent the up arrow leaves the value at 100, and the down arrow stops at 1.
        // setText fires textChanged, which applies the value and refreshes. The job is marked
        // modified even when the limit left the value unchanged.
        if (edit->number() < upperLimit(box))
            edit->setText(QString::number(edit->number() + 1));
        remembered(box) = edit->text();
        m_binding.markModified();
    });
    connect(spin->downButton(), &QToolButton::clicked, this, [this, box, edit] {
        if (edit->number() > 1)
            edit->setText(QString::number(edit->number() - 1));
        remembered(box) = edit->text();
        m_binding.markModified();
    });
}

void ResizeBox::refresh()
{
    // m_updating is held for the whole refresh, so the setters below do not write back through the
    // handlers.
    const Updating guard(m_updating);
    const JobSettings& s = m_binding.settings();
    m_size->setCurrentIndex(m_binding.number("cboResize"));
    if (s.output.size.unit == SizeUnit::Percent)
        m_percent->setChecked(true);
    else
        m_pixel->setChecked(true);
    m_width->edit()->showText(s.output.size.width);
    m_height->edit()->showText(s.output.size.height);
    m_dpi->edit()->showText(s.output.size.dpi);
    m_aspect->setChecked(s.output.size.keepAspect);
    m_fit->setCurrentIndex(m_binding.number("cboFitMode"));
    m_shrink->setChecked(s.output.size.shrinkOnly);
    // Every input is enabled first; the Height box and the aspect box are then narrowed by the
    // lines below.
    for (QWidget* input : m_inputs)
        input->setEnabled(s.resizeInputsEnabled());
    // the Height box where the mode reads it; the other modes keep the ratio
    // of their own
    for (QWidget* w : std::initializer_list<QWidget*> { m_heightLabel, m_height })
        w->setEnabled(s.resizeInputsEnabled() && heightBoxRead(s.output.size));
    // The aspect-ratio box is enabled only in the Width decides mode.
    m_aspect->setEnabled(s.resizeInputsEnabled() && s.output.size.fit == FitMode::WidthDecides);
    // the first box is the long or the short side where the mode says so
    showResultSize();
    // The first box's caption follows the fit mode: Long edge, Short edge, or Width for every
    // other mode.
    m_widthLabel->setText(s.output.size.fit == FitMode::LongEdge ? tr("Long edge:")
            : s.output.size.fit == FitMode::ShortEdge            ? tr("Short edge:")
                                                                 : tr("Width:"));
}

void ResizeBox::showResultSize()
{
    const JobSettings& s = m_binding.settings();
    // The size comes from the filter page's preview chain; with no filter page it is an empty
    // QSize.
    const QSize photo = m_binding.window()->filterPage()
        ? m_binding.window()->filterPage()->chainResultSize()
        : QSize();
    // The label is cleared while the inputs are disabled or no preview size is known.
    if (!s.resizeInputsEnabled() || photo.isEmpty()) {
        m_result->clear();
        return;
    }
    // outputSize applies the job's size settings to the preview photo's width and height; the
    // label shows the result as "→ W × H px".
    const SaveSizing size = outputSize(s.output.size, photo.width(), photo.height());
    m_result->setText(QStringLiteral("\u2192 %1 \u00d7 %2 px").arg(size.width).arg(size.height));
}

} // namespace kelbrin::gui
