/*
 * Builds the date stamp and watermark text panels around one shared set of style controls:
 * makeStyle lays them out in the panel's grid, connectStyle routes them to changed, styleFields
 * writes their seven fields and loadStyle reads them back. Each value string is the panel's own
 * leading fields, then the style fields, then the font and size list indexes, and for the
 * watermark an optional width share. fillLists fills the lists and records the font index that
 * reset returns to; reset selects no list entry the lists do not yet hold.
 */
#include "gui/editor/textpanels.h"

#include "gui/editor/choicepanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kelbrin::gui::editor {

namespace {

QComboBox* makeList(const char* name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // Not editable, so currentText is always one of the list's items, or empty while it has none.
    list->setEditable(false);
    return list;
}

QString boolean(const QPushButton* toggle)
{
    // Bold and italic are written as "True" or "False", unlike anti-alias, which styleFields
    // writes as "1" or "0".
    return toggle->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

bool isTrue(const QStringList& fields, int field)
{
    // Compared without regard to case, so "true" counts; a missing field reads as not set.
    return fieldText(fields, field).toUpper() == QLatin1String("TRUE");
}

// The object names given to the style controls; positionPrefix goes to the PositionGroup.
struct StyleNames {
    const char* font;
    const char* size;
    const char* bold;
    const char* italic;
    const char* colour;
    const char* antiAlias;
    const char* positionPrefix;
};

// Builds the style rows (1: font and size, 2: style) and the position group
// into `grid`, whose row 0 the panel fills itself.
TextStyle makeStyle(const StyleNames& names, QWidget* panel, QGridLayout* grid)
{
    TextStyle style;
    style.font = makeList(names.font, panel);
    style.size = makeList(names.size, panel);
    // A long family name must not widen the window, whose size is fixed.
    style.font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    style.font->setMinimumContentsLength(20);
    style.size->setFixedWidth(64);
    style.bold = makeStyleToggle(names.bold, true, panel);
    style.italic = makeStyleToggle(names.italic, false, panel);
    style.colour = new ColourButton(names.colour, panel);
    style.antiAlias = new QCheckBox(
        QCoreApplication::translate("kelbrin::gui::editor::TextStyle", "Anti-Alias"), panel);
    style.antiAlias->setObjectName(QLatin1String(names.antiAlias));
    style.position = new PositionGroup(QLatin1String(names.positionPrefix), panel);
    style.position->setPosition(QStringLiteral("LeftTop"));

    grid->addWidget(
        new QLabel(QCoreApplication::translate("kelbrin::gui::editor::TextStyle", "Font:"), panel),
        1, 0);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(style.font, 1);
    fontRow->addWidget(style.size);
    grid->addLayout(fontRow, 1, 1);
    grid->addWidget(
        new QLabel(QCoreApplication::translate("kelbrin::gui::editor::TextStyle", "Style:"), panel),
        2, 0);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(style.bold);
    styleRow->addWidget(style.italic);
    styleRow->addWidget(style.colour);
    styleRow->addSpacing(8);
    styleRow->addWidget(style.antiAlias);
    styleRow->addStretch(1);
    grid->addLayout(styleRow, 2, 1);
    // The position group spans rows 0 to 3 of column 2, beside the panel's own row 0 and both
    // style rows.
    grid->addWidget(style.position, 0, 2, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    // Row 3 holds nothing and takes the spare height, so rows 1 and 2 keep theirs.
    grid->setRowStretch(3, 1);
    return style;
}

void connectStyle(const TextStyle& style, SettingsPanel* panel)
{
    // The lists signal on every index change, including those made by fillLists, reset and
    // loadFields.
    QObject::connect(style.font, &QComboBox::currentIndexChanged, panel, &SettingsPanel::changed);
    QObject::connect(style.size, &QComboBox::currentIndexChanged, panel, &SettingsPanel::changed);
    // The toggles and the check box use clicked, which setChecked does not emit, so loading or
    // resetting them signals nothing.
    QObject::connect(style.bold, &QPushButton::clicked, panel, &SettingsPanel::changed);
    QObject::connect(style.italic, &QPushButton::clicked, panel, &SettingsPanel::changed);
    QObject::connect(style.colour, &ColourButton::colourChosen, panel, &SettingsPanel::changed);
    QObject::connect(style.antiAlias, &QCheckBox::clicked, panel, &SettingsPanel::changed);
    QObject::connect(
        style.position, &PositionGroup::positionPressed, panel, &SettingsPanel::changed);
}

// Fields: font text, size text, bold, italic, colour, anti-alias, position.
QStringList styleFields(const TextStyle& style)
{
    // Seven fields; each panel puts its own fields before them and the two list indexes after.
    return { style.font->currentText(), style.size->currentText(), boolean(style.bold),
        boolean(style.italic), QString::number(style.colour->colour()),
        style.antiAlias->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
        style.position->selectedPosition() };
}

// Puts the style back from an entry: bold, italic, colour, anti-alias and
// position at their fields, the lists by their index fields.
void loadStyle(TextStyle& style, const QStringList& fields, int bold, int fontIndex)
{
    // The lists come back by their index fields, never by the name and size texts; with the date
    // layout, bold 5 and fontIndex 10 read the lists from fields 10 and 11.
    selectIndex(style.font, fieldFloor(fields, fontIndex));
    selectIndex(style.size, fieldFloor(fields, fontIndex + 1));
    style.bold->setChecked(isTrue(fields, bold));
    style.italic->setChecked(isTrue(fields, bold + 1));
    // A colour field that is not a number leaves the current colour.
    if (const std::optional<int> colour = fieldFloor(fields, bold + 2))
        style.colour->setColour(*colour);
    // Only an exact "1" checks the box; a missing field clears it.
    style.antiAlias->setChecked(fieldText(fields, bold + 3) == QLatin1String("1"));
    style.position->setPosition(fieldText(fields, bold + 4));
}

} // namespace

void TextStyle::fillLists(const FontNames& fonts)
{
    // Each list is cleared first, so a second call does not add its entries twice; the font index
    // reset uses comes from fonts.
    size->clear();
    loadFontSizes(size);
    font->clear();
    loadFontNames(font, fonts);
    lgArial = fonts.lgArial;
}

void TextStyle::reset()
{
    // The guards keep reset from selecting past the end while the lists are empty or short: size
    // index 2 needs at least three sizes.
    if (lgArial < font->count())
        font->setCurrentIndex(lgArial);
    if (size->count() > 2)
        size->setCurrentIndex(2);
    bold->setChecked(false);
    italic->setChecked(false);
    colour->setColour(0);
    position->setPosition(QStringLiteral("LeftTop"));
    antiAlias->setChecked(false);
}

// --- the date stamp ----------------------------------------------------------------------

DatePanel::DatePanel(QWidget* parent)
    : SettingsPanel("gbDate", parent)
    , m_use(makeList("cboDateUse", this))
    , m_format(makeList("cboDateFormat", this))
{
    // Row 0 holds the two date lists; makeStyle fills rows 1 and 2 and column 2.
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Format:"), this), 0, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_use, 1);
    dateRow->addWidget(m_format, 1);
    grid->addLayout(dateRow, 0, 1);
    m_style = makeStyle({ "cboDateFontType", "cboDateFontSize", "cmdDateBold", "cmdDateItalic",
                            "cmdDateFontColor", "chkDateAntiAlies", "cmdDate" },
        this, grid);
    connect(m_use, &QComboBox::currentIndexChanged, this, &SettingsPanel::changed);
    connect(m_format, &QComboBox::currentIndexChanged, this, &SettingsPanel::changed);
    connectStyle(m_style, this);
}

void DatePanel::fillLists(const FontNames& fonts)
{
    m_style.fillLists(fonts);
    m_format->clear();
    // the order of day, month and year the stamp is written in (stored by
    // its place in the list)
    //: day/month/year
    const QString dmy = tr("dd/mm/yyyy");
    //: month/day/year
    const QString mdy = tr("mm/dd/yyyy");
    //: day.month.year
    const QString dmyDots = tr("dd.mm.yyyy");
    //: month.day.year
    const QString mdyDots = tr("mm.dd.yyyy");
    m_format->addItems({ dmy, mdy, dmyDots, mdyDots });
    // Index 1, month/day/year, is the default; reset selects it again.
    m_format->setCurrentIndex(1);
    m_use->clear();
    m_use->addItems({ tr("Photo's Date & Time"), tr("Photo's Date"), tr("Current Date & Time"),
        tr("Current Date") });
    // Index 3, the current date without time, is the default.
    m_use->setCurrentIndex(3);
}

QString DatePanel::valueString() const
{
    // Fields: 1 source index, 2 format index, 3 to 9 the style, 10 and 11 the font and size
    // indexes. Example: the current date in mm/dd/yyyy starts "3;1;".
    QStringList fields { QString::number(m_use->currentIndex()),
        QString::number(m_format->currentIndex()) };
    fields << styleFields(m_style);
    fields << QString::number(m_style.font->currentIndex())
           << QString::number(m_style.size->currentIndex());
    return fields.join(QLatin1Char(';'));
}

void DatePanel::loadFields(const QStringList& fields)
{
    selectIndex(m_use, fieldFloor(fields, 1));
    selectIndex(m_format, fieldFloor(fields, 2));
    // Fields 3 and 4, the font and size texts, are skipped; the style starts at bold, field 5, and
    // the list indexes at field 10.
    loadStyle(m_style, fields, 5, 10);
}

void DatePanel::reset()
{
    m_style.reset();
    if (m_use->count() > 3)
        m_use->setCurrentIndex(3);
    if (m_format->count() > 1)
        m_format->setCurrentIndex(1);
}

// --- the watermark text --------------------------------------------------------------------

CommentPanel::CommentPanel(QWidget* parent)
    : SettingsPanel("gbComment", parent)
    , m_text(new QLineEdit(this))
{
    m_text->setObjectName(QStringLiteral("txtComment"));
    // ";" separates the fields of the value string: the text never holds one,
    // whether typed or pasted.
    m_text->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), m_text));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Watermark Text:"), this), 0, 0);
    grid->addWidget(m_text, 0, 1);
    m_style = makeStyle(
        { "cboCommentFont", "cboCommentFontSize", "cmdCommentFontBold", "cmdCommentFontItalic",
            "cmdCommentFontColor", "chkAntiAlias", "cmdComment" },
        this, grid);
    m_photoWidth
        = new PhotoWidthShare("chkCommentPhotoWidth", "spnCommentPhotoWidth", m_style.size, this);
    // rowCount is 4 here because the position group reaches row 3, so the width-share row goes
    // below the stretched row 3.
    grid->addWidget(m_photoWidth, grid->rowCount(), 1);
    // Text changes go out as textEdited rather than changed; textChanged fires for setText and
    // clear too, so loadFields and reset emit textEdited as well.
    connect(m_text, &QLineEdit::textChanged, this, &CommentPanel::textEdited);
    connect(m_photoWidth, &PhotoWidthShare::changed, this, &SettingsPanel::changed);
    connectStyle(m_style, this);
}

void CommentPanel::fillLists(const FontNames& fonts)
{
    m_style.fillLists(fonts);
}

QString CommentPanel::text() const
{
    return m_text->text();
}

QString CommentPanel::valueString() const
{
    // Fields: 1 text, 2 to 8 the style, 9 and 10 the list indexes, 11 the width share. Example:
    // text "Hi" at 0 % gives ten fields, at 25 % an eleventh, "25".
    QStringList fields { m_text->text() };
    fields << styleFields(m_style);
    fields << QString::number(m_style.font->currentIndex())
           << QString::number(m_style.size->currentIndex());
    // written only when chosen: an entry sized in points keeps its old form
    if (m_photoWidth->percent() > 0)
        fields << QString::number(m_photoWidth->percent());
    return fields.join(QLatin1Char(';'));
}

void CommentPanel::loadFields(const QStringList& fields)
{
    m_text->setText(fieldText(fields, 1));
    // Style from field 4 (bold) and list indexes from field 9; an entry without a numeric field 11
    // loads a share of 0, the points form.
    loadStyle(m_style, fields, 4, 9);
    m_photoWidth->setPercent(fieldFloor(fields, 11).value_or(0));
}

void CommentPanel::reset()
{
    m_text->clear();
    m_style.reset();
    m_photoWidth->setPercent(0);
}

} // namespace kelbrin::gui::editor
