/*
 * Builds slider panels from rows, each a caption, a slider and a value label that follows the
 * slider, in a three-column grid. With recomputeOnChange each move of a slider signals changed;
 * without it the sliders are ReleaseSliders and the subclass decides when to signal, as
 * GeneralPanel does on userChangeEnded. RotatePanel adds a row of two buttons under its slider.
 * The make functions differ only in object names, captions and ranges.
 */
#include "gui/editor/sliderpanels.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace kelbrin::gui::editor {

SliderPanel::SliderPanel(const char* name, std::initializer_list<SliderRow> sliders,
    QWidget* parent, bool recomputeOnChange)
    : SettingsPanel(name, parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnMinimumWidth(2, 36);
    int line = 0;
    for (const SliderRow& row : sliders) {
        auto* caption = new QLabel(tr(row.caption), this);
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(row.valueLabel));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Without recomputeOnChange every slider is a ReleaseSlider and nothing below connects it
        // to changed.
        QSlider* slider = recomputeOnChange ? new QSlider(Qt::Horizontal, this)
                                            : new ReleaseSlider(Qt::Horizontal, this);
        slider->setObjectName(QLatin1String(row.slider));
        slider->setRange(row.minimum, row.maximum);
        slider->setSingleStep(1);
        slider->setPageStep(5);
        // The value is set before the connections are made, so building signals nothing; that is
        // also why the label gets its text by hand.
        slider->setValue(0);
        value->setText(QStringLiteral("0"));
        connect(slider, &QSlider::valueChanged, value,
            [value](int v) { value->setText(QString::number(v)); });
        // valueChanged fires for any setValue that moves a slider too, so reset and loadFields
        // signal changed on these panels.
        if (recomputeOnChange)
            connect(slider, &QSlider::valueChanged, this, &SettingsPanel::changed);
        m_grid->addWidget(caption, line, 0);
        m_grid->addWidget(slider, line, 1);
        m_grid->addWidget(value, line, 2);
        m_sliders << slider;
        ++line;
    }
    // The rows keep their height; the panel's spare room stays below them.
    m_grid->setRowStretch(line, 1);
}

QString SliderPanel::valueString() const
{
    // Example: wave sliders at 30 and 5 give "30;5"; a one-slider panel gives just its number.
    QStringList values;
    for (const QSlider* slider : m_sliders)
        values << QString::number(slider->value());
    return values.join(QLatin1Char(';'));
}

void SliderPanel::loadFields(const QStringList& fields)
{
    for (int i = 0; i < m_sliders.size(); ++i) {
        // QSlider::setValue clamps, so "500" on a 0 to 100 slider loads as 100; for the wave panel
        // "12.9;x" sets the width to 12 and leaves the height. Fields past the last slider are
        // ignored.
        if (const std::optional<int> value = fieldFloor(fields, i + 1))
            m_sliders[i]->setValue(*value);
    }
}

void SliderPanel::reset()
{
    // 0 lies inside every range these panels use.
    for (QSlider* slider : m_sliders)
        slider->setValue(0);
}

// --- the repeat count -----------------------------------------------------------------

void ReleaseSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The base runs first so the signal follows the final value; every release signals, even a
    // click that left the value as it was.
    QSlider::mouseReleaseEvent(event);
    Q_EMIT userChangeEnded();
}

void ReleaseSlider::keyPressEvent(QKeyEvent* event)
{
    const int before = value();
    QSlider::keyPressEvent(event);
    // A key that leaves the value, such as Right at the maximum, signals nothing; each step of a
    // held key that moves it signals once.
    if (value() != before)
        Q_EMIT userChangeEnded();
}

GeneralPanel::GeneralPanel(QWidget* parent)
    : SliderPanel("gbGeneral",
        { { "sldGeneral", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Value:"),
            "lblGeneralSldValue", 0, 10 } },
        parent, false)
{
    // The cast holds because the false argument above makes the slider a ReleaseSlider.
    auto* general = static_cast<ReleaseSlider*>(slider(0));
    general->setTickPosition(QSlider::TicksBelow);
    general->setTickInterval(1);
    connect(general, &ReleaseSlider::userChangeEnded, this, &SettingsPanel::changed);
}

bool GeneralPanel::showsPasses() const
{
    // At a count of 0 this is false, so the preview is not treated as repeated.
    return slider(0)->value() > 0;
}

// --- the angle --------------------------------------------------------------------------

RotatePanel::RotatePanel(QWidget* parent)
    : SliderPanel("gbRotate",
        { { "sldRotate", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Angle:"),
            "lblRotateValue", -360, 360 } },
        parent)
{
    auto* clockwise = new QPushButton(tr("Rotate 90° CW"), this);
    clockwise->setObjectName(QStringLiteral("cmdRotate90CW"));
    auto* counter = new QPushButton(tr("Rotate 90° CCW"), this);
    counter->setObjectName(QStringLiteral("cmdRotate90CCW"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : { clockwise, counter }) {
        // Push buttons in a dialog are auto-default; turning that off keeps a focused rotate
        // button from becoming the default button that Enter presses.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    // Row 1, spanning the slider and value columns, under the angle row.
    grid()->addLayout(buttons, 1, 1, 1, 2);
    // The base put the spare-room stretch on row 1, the row after its one slider; it moves to row
    // 2 so the buttons keep their height.
    grid()->setRowStretch(1, 0);
    grid()->setRowStretch(2, 1);
    connect(clockwise, &QPushButton::clicked, this, [this] { setAngle(90); });
    connect(counter, &QPushButton::clicked, this, [this] { setAngle(-90); });
}

// With the slider at 45, CW moves it to 90 and valueChanged signals; at 90 already setValue emits
// nothing, hence the else branch.
void RotatePanel::setAngle(int degrees)
{
    // The buttons set the angle, they do not add to it; a press recomputes
    // even when the slider stood there already.
    if (slider(0)->value() != degrees)
        slider(0)->setValue(degrees);
    else
        Q_EMIT changed();
}

// --- the other slider panels --------------------------------------------------------------

SliderPanel* makeLevel100Panel(QWidget* parent)
{
    // The signed level; its value string is the single number, such as "-40".
    return new SliderPanel("gb100",
        { { "sld100", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Level:"),
            "lblLevel100Value", -100, 100 } },
        parent);
}

SliderPanel* makeSoftenPanel(QWidget* parent)
{
    return new SliderPanel("gbSoften",
        { { "sldSoften", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Level:"),
            "lblSoftenValue", 0, 100 } },
        parent);
}

SliderPanel* makeSwirlTwirlPanel(QWidget* parent)
{
    return new SliderPanel("gbSwirlTwirl",
        { { "sldSwirlTwirl", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Level:"),
            "lblSwirlTwirlValue", 0, 100 } },
        parent);
}

SliderPanel* makeWavePanel(QWidget* parent)
{
    return new SliderPanel("gbWave",
        { { "sldWaveWidth", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Wave Width:"),
              "lblWaveWidthValue", 0, 100 },
            { "sldWaveHeight",
                QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Wave Height:"),
                "lblWaveHeightValue", 0, 100 } },
        parent);
}

SliderPanel* makeHueSaturationPanel(QWidget* parent)
{
    // Value string "hue;saturation;luminosity", such as "10;50;0".
    return new SliderPanel("gbHueSaturation",
        { { "sldHue", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Hue:"), "lblHueValue",
              0, 100 },
            { "sldSaturation",
                QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Saturation:"),
                "lblSaturationValue", 0, 100 },
            { "sldLuminosity",
                QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Luminosity:"),
                "lblLuminosityValue", 0, 100 } },
        parent);
}

SliderPanel* makeColorBalancePanel(QWidget* parent)
{
    // Value string "red;green;blue", such as "-20;0;35".
    return new SliderPanel("gbColorBalance",
        { { "sldRed", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Red:"), "lblRedValue",
              -255, 255 },
            { "sldGreen", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Green:"),
                "lblGreenValue", -255, 255 },
            { "sldBlue", QT_TRANSLATE_NOOP("kelbrin::gui::editor::SliderPanel", "Blue:"),
                "lblBlueValue", -255, 255 } },
        parent);
}

} // namespace kelbrin::gui::editor
