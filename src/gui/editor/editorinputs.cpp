/*
 * Provides the inputs the editor's panels share and the drawing of their icons. PositionGroup
 * makes one checkable button per position word and keeps at most one pressed itself. ColourButton
 * keeps a packed colour, paints it on its face with a style sheet and asks dialogs() for a new
 * one. PhotoWidthShare links a check box, a percentage and the input it replaces, and muted
 * setting keeps loading quiet. The font helpers fill the size and family lists and choose the
 * default family.
 */
#include "gui/editor/editorinputs.h"

#include "core/filters/catalogue.h"
#include "core/filters/filtervalue.h"
#include "core/imaging/startup.h"
#include "gui/dialogs/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

namespace kelbrin::gui::editor {

namespace {

// Pixel size of every icon drawn here.
constexpr int kIconSize = 16;

// An arrow from the middle of the icon towards the edge or corner at
// (dx, dy), each -1, 0 or 1.
QIcon arrowIcon(int dx, int dy)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kIconSize / 2.0, kIconSize / 2.0);
    // Rotates so that the arrow drawn along +x points to (dx, dy). Screen y grows downwards, so
    // (1, -1) is -45 degrees, towards the top right.
    painter.rotate(std::atan2(double(dy), double(dx)) * 180.0 / M_PI);
    const QColor ink(60, 60, 60);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Shaft from -5 to 4, with the head's tip at 6.5, all inside the 8-pixel half width.
    painter.drawLine(QPointF(-5.0, 0.0), QPointF(4.0, 0.0));
    QPainterPath head;
    head.moveTo(6.5, 0.0);
    head.lineTo(2.0, -4.0);
    head.lineTo(2.0, 4.0);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(head);
    return QIcon(pixmap);
}

// A letter in the style it stands for.
QIcon letterIcon(QChar letter, bool bold)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Serif"));
    font.setPixelSize(14);
    font.setBold(bold);
    // A letter that is not bold is drawn italic.
    font.setItalic(!bold);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(letter));
    return QIcon(pixmap);
}

int column(const QString& word)
{
    // Only the start of the word counts; any word not starting "Left" or "Center" is column 2.
    if (word.startsWith(QLatin1String("Left")))
        return 0;
    if (word.startsWith(QLatin1String("Center")))
        return 1;
    return 2;
}

int row(const QString& word)
{
    // Only the end of the word counts: "RightBottom" falls through to row 2, and "LeftCenter" is
    // row 1.
    if (word.endsWith(QLatin1String("Top")))
        return 0;
    if (word.endsWith(QLatin1String("Center")))
        return 1;
    return 2;
}

} // namespace

// --- position buttons -------------------------------------------------------------

PositionGroup::PositionGroup(const QString& prefix, QWidget* parent)
    : QGroupBox(tr("Position"), parent)
{
    setObjectName(prefix + QStringLiteral("Position"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(6, 4, 6, 6);
    const auto words = positionWords();
    // m_buttons has nine slots, so positionWords must give at most nine words; index i ties each
    // button to its word.
    for (size_t i = 0; i < words.size(); ++i) {
        const QString word = QString::fromLatin1(words[i]);
        auto* button = new QPushButton(this);
        button->setObjectName(prefix + word);
        button->setCheckable(true);
        // Not auto-default, so it does not become the dialog's default button.
        button->setAutoDefault(false);
        button->setFixedSize(26, 22);
        button->setToolTip(word);
        const int c = column(word);
        const int r = row(word);
        // The centre button has no picture.
        if (c != 1 || r != 1)
            button->setIcon(arrowIcon(c - 1, r - 1));
        grid->addWidget(button, r, c);
        m_buttons[i] = button;
        // A checkable button toggles before clicked fires. The loop then sets only this one
        // checked, so pressing a pressed button keeps it pressed and still reports.
        connect(button, &QPushButton::clicked, this, [this, button] {
            for (QPushButton* other : m_buttons)
                other->setChecked(other == button);
            Q_EMIT positionPressed();
        });
    }
}

QString PositionGroup::selectedPosition() const
{
    const auto words = positionWords();
    for (size_t i = 0; i < words.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return QString::fromLatin1(words[i]);
    }
    return {};
}

void PositionGroup::setPosition(const QString& word)
{
    for (QPushButton* button : m_buttons)
        button->setChecked(false);
    // button() gives null for an unknown word, which leaves all nine released.
    if (QPushButton* match = button(word))
        match->setChecked(true);
}

QPushButton* PositionGroup::button(const QString& word) const
{
    const auto words = positionWords();
    for (size_t i = 0; i < words.size(); ++i) {
        if (word == QLatin1String(words[i]))
            return m_buttons[i];
    }
    return nullptr;
}

// --- style toggles ------------------------------------------------------------------

QPushButton* makeStyleToggle(const char* name, bool bold, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setIcon(letterIcon(bold ? QLatin1Char('B') : QLatin1Char('I'), bold));
    // Both tooltips share one translation context.
    button->setToolTip(bold
            ? QCoreApplication::translate("kelbrin::gui::editor::TextStyle", "Bold")
            : QCoreApplication::translate("kelbrin::gui::editor::TextStyle", "Italic"));
    button->setFixedSize(28, 24);
    return button;
}

// --- colour buttons -----------------------------------------------------------------

ColourButton::ColourButton(const char* name, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QLatin1String(name));
    setAutoDefault(false);
    setFixedSize(40, 24);
    // Black until set; setColour also paints the face.
    setColour(0);
    connect(this, &QPushButton::clicked, this, &ColourButton::choose);
}

void ColourButton::setColour(qint64 colour)
{
    m_colour = colour;
    // The face shows the components splitColour gives for the packed value.
    const RgbComponents rgb = splitColour(colour);
    setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(%1, %2, %3); "
                                 "border: 1px solid #808080; }")
                      .arg(rgb.red)
                      .arg(rgb.green)
                      .arg(rgb.blue));
}

void ColourButton::choose()
{
    const RgbComponents rgb = splitColour(m_colour);
    const std::optional<QColor> chosen
        = dialogs().colour(window(), tr("Select Color"), QColor(rgb.red, rgb.green, rgb.blue));
    // A cancelled dialog or an invalid colour keeps the old colour and emits nothing.
    if (!chosen || !chosen->isValid())
        return;
    // For example, red 255, green 128, blue 0 packs to 255 + 32768 = 33023.
    setColour(
        qint64(chosen->red()) + 256 * qint64(chosen->green()) + 65536 * qint64(chosen->blue()));
    // setColour emits nothing, so only a colour the user chose is reported.
    Q_EMIT colourChosen();
}

// --- font lists -----------------------------------------------------------------------

PhotoWidthShare::PhotoWidthShare(
    const char* checkName, const char* percentName, QWidget* replaced, QWidget* parent)
    : QWidget(parent)
    , m_use(new QCheckBox(tr("Size:"), this))
    , m_percent(new QSpinBox(this))
    , m_replaced(replaced)
{
    m_use->setObjectName(QLatin1String(checkName));
    m_use->setToolTip(
        tr("Size the mark by the photo's width, so that it keeps its proportion on photos of "
           "any size"));
    m_percent->setObjectName(QLatin1String(percentName));
    // The spin box clamps to 1..100, so setPercent(150) shows 100.
    m_percent->setRange(1, 100);
    m_percent->setValue(20);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_use);
    row->addWidget(m_percent);
    row->addWidget(new QLabel(tr("% of the photo's width"), this));
    row->addStretch(1);
    // toggled also fires for setChecked, but setPercent blocks it.
    connect(m_use, &QCheckBox::toggled, this, [this] {
        follow();
        Q_EMIT changed();
    });
    // A percentage changed while unticked does not reach percent(), so it is not reported.
    connect(m_percent, &QSpinBox::valueChanged, this, [this] {
        if (m_use->isChecked())
            Q_EMIT changed();
    });
    // Unticked at first, so the percentage is disabled and the replaced input enabled.
    follow();
}

int PhotoWidthShare::percent() const
{
    return m_use->isChecked() ? m_percent->value() : 0;
}

void PhotoWidthShare::setPercent(int percent)
{
    // Both blocked, so loading emits no changed; follow is called by hand, as the toggled handler
    // stays silent.
    const QSignalBlocker quietBox(m_use);
    const QSignalBlocker quietValue(m_percent);
    m_use->setChecked(percent > 0);
    // Zero or less only unticks; the spin box keeps its last percentage.
    if (percent > 0)
        m_percent->setValue(percent);
    follow();
}

void PhotoWidthShare::follow()
{
    m_percent->setEnabled(m_use->isChecked());
    // `replaced` may be null, for a mark with no other way of sizing.
    if (m_replaced)
        m_replaced->setEnabled(!m_use->isChecked());
}

void loadFontSizes(QComboBox* list)
{
    for (const char* size : { "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26",
             "28", "36", "48", "72", "96" })
        list->addItem(QLatin1String(size));
    // Index 2 is "10".
    list->setCurrentIndex(2);
}

FontNames fontNames()
{
    FontNames fonts;
    fonts.families = imaging::fontFamilies();
    int arial = -1;
    // No break, so a later "Arial" replaces an earlier one.
    for (int i = 0; i < fonts.families.size(); ++i) {
        if (fonts.families[i] == QLatin1String("Arial"))
            arial = i;
    }
    if (arial < 0) {
        // Qt asks the same font configuration that lays out the text on the
        // photos which family stands in for Arial.
        const QString substitute = QFontInfo(QFont(QStringLiteral("Arial"))).family();
        // -1 when the substitute is not listed either.
        arial = fonts.families.lastIndexOf(substitute);
    }
    // Clamped, so a missing Arial selects family 0.
    fonts.lgArial = std::max(arial, 0);
    return fonts;
}

void loadFontNames(QComboBox* list, const FontNames& fonts)
{
    list->addItems(fonts.families);
    // An empty family list gets index -1, which shows no selection.
    list->setCurrentIndex(fonts.families.isEmpty() ? -1 : fonts.lgArial);
}

} // namespace kelbrin::gui::editor
