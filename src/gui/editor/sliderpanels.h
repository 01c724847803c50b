#pragma once
// The panels whose settings are sliders: the repeat count (gbGeneral), the
// signed level (gb100), the levels of Soften and Swirl/Twirl, the angle of
// Rotate, the wave size, hue/saturation and colour balance. Each value string
// is the sliders' values in their order, joined by ";".
#include "gui/editor/settingspanel.h"

#include <QList>
#include <QSlider>

#include <initializer_list>

class QGridLayout;
class QPushButton;

namespace kelbrin::gui::editor {

struct SliderRow {
    const char* slider;
    const char* caption;
    const char* valueLabel;
    int minimum;
    int maximum;
};

class SliderPanel : public SettingsPanel {
    Q_OBJECT
public:
    SliderPanel(const char* name, std::initializer_list<SliderRow> sliders, QWidget* parent,
        bool recomputeOnChange = true);

    QString valueString() const override;
    // The floor of field i goes to slider i, held to its range; a field that
    // is not a number leaves its slider as it is.
    void loadFields(const QStringList& fields) override;
    void reset() override;

    QSlider* slider(int index) const { return m_sliders.value(index); }

protected:
    QGridLayout* grid() const { return m_grid; }

private:
    QList<QSlider*> m_sliders;
    QGridLayout* m_grid;
};

// A slider that reports the end of a user's change: the mouse button
// released on it, or a key that moved it.
class ReleaseSlider : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;

Q_SIGNALS:
    void userChangeEnded();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// gbGeneral: the repeat count of the ten repeat-count filters. Up to ten
// passes make a slow preview, so it is recomputed only when the user lets go
// of the slider, not at every step of a drag.
class GeneralPanel : public SliderPanel {
    Q_OBJECT
public:
    explicit GeneralPanel(QWidget* parent);
    bool showsPasses() const override;
};

// gbRotate: the angle, with the two buttons that set it to 90 or -90.
class RotatePanel : public SliderPanel {
    Q_OBJECT
public:
    explicit RotatePanel(QWidget* parent);

private:
    void setAngle(int degrees);
};

SliderPanel* makeLevel100Panel(QWidget* parent);
SliderPanel* makeSoftenPanel(QWidget* parent);
SliderPanel* makeSwirlTwirlPanel(QWidget* parent);
SliderPanel* makeWavePanel(QWidget* parent);
SliderPanel* makeHueSaturationPanel(QWidget* parent);
SliderPanel* makeColorBalancePanel(QWidget* parent);

} // namespace kelbrin::gui::editor
