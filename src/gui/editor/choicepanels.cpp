/*
 * Builds four settings panels: a mode list, two flip check boxes, a border width list with a
 * colour button, and a caption-only panel. Each panel writes its inputs as a value string, reads
 * them back from entry fields through fieldFloor, and returns to its defaults on reset. Each input
 * the user changes emits SettingsPanel::changed. Until fillList runs, a list is empty, so its
 * current index is -1 and selectIndex leaves it alone.
 */
#include "gui/editor/choicepanels.h"

#include "gui/editor/editorinputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace kelbrin::gui::editor {

void selectIndex(QComboBox* list, std::optional<int> index)
{
    // A missing value, a negative one or one at or past the item count is ignored. For example, 51
    // on the 51-item width list changes nothing.
    if (index && *index >= 0 && *index < list->count())
        list->setCurrentIndex(*index);
}

namespace {

QComboBox* makeList(const char* name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // Not editable, so the current index always names one of the items, or -1 while the list is
    // empty.
    list->setEditable(false);
    return list;
}

} // namespace

// --- Black and White ----------------------------------------------------------------------

BlackAndWhitePanel::BlackAndWhitePanel(QWidget* parent)
    : SettingsPanel("gbBlackAndWhite", parent)
    , m_mode(makeList("cboBlackAndWhiteMode", this))
{
    m_mode->setMinimumWidth(180);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Mode:"), this), 0, 0);
    grid->addWidget(m_mode, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    // currentIndexChanged also fires on changes made by the program (clear, the first addItems,
    // setCurrentIndex, loadFields), so fillList and loadFields emit changed too.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &SettingsPanel::changed);
}

void BlackAndWhitePanel::fillList()
{
    m_mode->clear();
    // The stored value is the index, so the item order fixes the numbers: Nearest is 1, Ordered
    // Dither 2 and Burke 3.
    m_mode->addItems({ QString(), tr("Nearest"), tr("Ordered Dither"), tr("Burke") });
    m_mode->setCurrentIndex(0);
}

QString BlackAndWhitePanel::valueString() const
{
    return QString::number(m_mode->currentIndex());
}

void BlackAndWhitePanel::loadFields(const QStringList& fields)
{
    // Field 1 is the mode. When fieldFloor gives no value, or an index the list lacks, the current
    // mode stays.
    selectIndex(m_mode, fieldFloor(fields, 1));
}

void BlackAndWhitePanel::reset()
{
    m_mode->setCurrentIndex(0);
}

// --- Flip ------------------------------------------------------------------------------------

FlipPanel::FlipPanel(QWidget* parent)
    : SettingsPanel("gbFlip", parent)
    , m_vertical(new QCheckBox(tr("Flip Vertically"), this))
    , m_horizontal(new QCheckBox(tr("Flip Horizontally"), this))
{
    m_vertical->setObjectName(QStringLiteral("chkFlipVertical"));
    m_horizontal->setObjectName(QStringLiteral("chkFlipHorizontal"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_vertical);
    layout->addWidget(m_horizontal);
    layout->addStretch(1);
    // clicked fires only for the user's presses, not for setChecked, so loadFields and reset
    // report no change.
    connect(m_vertical, &QCheckBox::clicked, this, &SettingsPanel::changed);
    connect(m_horizontal, &QCheckBox::clicked, this, &SettingsPanel::changed);
}

QString FlipPanel::valueString() const
{
    // For example, only vertical ticked gives "1;0".
    return QStringLiteral("%1;%2")
        .arg(m_vertical->isChecked() ? 1 : 0)
        .arg(m_horizontal->isChecked() ? 1 : 0);
}

void FlipPanel::loadFields(const QStringList& fields)
{
    // As the appliers read them: any number but 0 is ticked.
    m_vertical->setChecked(fieldFloor(fields, 1).value_or(0) != 0);
    // A missing field counts as 0, so its box is unticked.
    m_horizontal->setChecked(fieldFloor(fields, 2).value_or(0) != 0);
}

void FlipPanel::reset()
{
    m_vertical->setChecked(false);
    m_horizontal->setChecked(false);
}

// --- Add Border -----------------------------------------------------------------------------

BorderPanel::BorderPanel(QWidget* parent)
    : SettingsPanel("gbBorder", parent)
    , m_width(makeList("cboBorderWidth", this))
    , m_colour(new ColourButton("cmdBorderColor", this))
{
    m_width->setMinimumWidth(80);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Border Width:"), this), 0, 0);
    grid->addWidget(m_width, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("Border Color:"), this), 1, 0);
    grid->addWidget(m_colour, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    connect(m_width, &QComboBox::currentIndexChanged, this, &SettingsPanel::changed);
    connect(m_colour, &ColourButton::colourChosen, this, &SettingsPanel::changed);
}

void BorderPanel::fillList()
{
    m_width->clear();
    // 51 items "0" to "50", so each index equals its width and valueString can write the index as
    // the width: index 7 is a 7-pixel border.
    for (int width = 0; width <= 50; ++width)
        m_width->addItem(QString::number(width));
    m_width->setCurrentIndex(0);
}

QString BorderPanel::valueString() const
{
    // The colour is written as its packed number, for example "5;16777215".
    return QStringLiteral("%1;%2").arg(m_width->currentIndex()).arg(m_colour->colour());
}

void BorderPanel::loadFields(const QStringList& fields)
{
    selectIndex(m_width, fieldFloor(fields, 1));
    // Without a field 2 value the button keeps its colour.
    if (const std::optional<int> colour = fieldFloor(fields, 2))
        m_colour->setColour(*colour);
}

void BorderPanel::reset()
{
    m_width->setCurrentIndex(0);
    // setColour emits nothing, so only the width list's index change can report this reset.
    m_colour->setColour(0);
}

// --- no settings ---------------------------------------------------------------------------

NoSettingsPanel::NoSettingsPanel(QWidget* parent)
    : SettingsPanel("gbNoSettings", parent)
{
    // With no inputs nothing here emits changed, and the value string is always "0".
    auto* caption = new QLabel(tr("There are no settings for this filter"), this);
    caption->setObjectName(QStringLiteral("lblNoSettings"));
    caption->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
}

} // namespace kelbrin::gui::editor
