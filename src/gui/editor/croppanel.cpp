/*
 * Edits a crop rectangle in four DigitSpin boxes. A change to a box's text runs textChanged, which
 * corrects or reports it, and showApplied, which notes when the filter would cut a different
 * rectangle from the current photo. Entering a box remembers its text, leaving it restores or
 * raises that text, and the arrows step it by one. isCropLoading mutes the reports while the
 * program fills the boxes. Calls must come in order: loadFields keeps the entry's texts, then
 * preparePhoto sets the photo size and, in edit mode, puts those texts into the boxes.
 */
#include "gui/editor/croppanel.h"

#include "core/filters/appliers.h"
#include "gui/output/digitedit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace kelbrin::gui::editor {

double boxValue(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double wholeValue(const QString& text)
{
    // "2.9" gives 2 and "-0.5" gives -1, so a left box holding "-0.5" counts as negative.
    return std::floor(boxValue(text));
}

QString decimal(double value)
{
    // Precision 0 rounds to a whole number, so stepping "2.6" up writes "4".
    return QString::number(value, 'f', 0);
}

CropPanel::CropPanel(QWidget* parent)
    : SettingsPanel("gbCrop", parent)
    , m_left(new DigitSpin("txtCropLeft", "cmdCropLeftUp", "cmdCropLeftDown", this))
    , m_top(new DigitSpin("txtCropTop", "cmdCropTopUp", "cmdCropTopDown", this))
    , m_width(new DigitSpin("txtCropWidth", "cmdCropWidthUp", "cmdCropWidthDown", this))
    , m_height(new DigitSpin("txtCropHeight", "cmdCropHeightUp", "cmdCropHeightDown", this))
    , m_size(new QLabel(tr("Original Image Size:"), this))
{
    m_size->setObjectName(QStringLiteral("lblCropOrignalSize"));
    m_size->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout(this);
    // Stretching the empty columns 0 and 5 centres the label and box pairs in columns 1 to 4.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(5, 1);
    grid->setHorizontalSpacing(10);
    // QT_TR_NOOP only marks the captions; tr in the loop translates them.
    const struct {
        const char* caption;
        DigitSpin* spin;
        int row;
        int column;
    } boxes[] = { { QT_TR_NOOP("Left:"), m_left, 0, 1 }, { QT_TR_NOOP("Top:"), m_top, 1, 1 },
        { QT_TR_NOOP("Width:"), m_width, 0, 3 }, { QT_TR_NOOP("Height:"), m_height, 1, 3 } };
    for (const auto& box : boxes) {
        grid->addWidget(new QLabel(tr(box.caption), this), box.row, box.column, Qt::AlignRight);
        box.spin->edit()->setFixedWidth(80);
        grid->addWidget(box.spin, box.row, box.column + 1, Qt::AlignLeft);
    }
    // The size label spans all six columns in row 2, the applied note row 3, and row 4 takes the
    // spare height.
    grid->addWidget(m_size, 2, 0, 1, 6);
    m_applied = new QLabel(this);
    m_applied->setObjectName(QStringLiteral("lblCropApplied"));
    m_applied->setAlignment(Qt::AlignCenter);
    m_applied->setWordWrap(true);
    grid->addWidget(m_applied, 3, 0, 1, 6);
    grid->setRowStretch(4, 1);

    // The design texts, shown until a photo gives its size.
    m_left->edit()->setText(QStringLiteral("0"));
    m_top->edit()->setText(QStringLiteral("0"));
    m_width->edit()->setText(QStringLiteral("2"));
    m_height->edit()->setText(QStringLiteral("2"));

    connectBox(Box::Left, m_left);
    connectBox(Box::Top, m_top);
    connectBox(Box::Width, m_width);
    connectBox(Box::Height, m_height);
    // Connected after the textChanged lambdas. Every text change runs both, and showApplied is not
    // muted by isCropLoading.
    for (DigitSpin* spin : { m_left, m_top, m_width, m_height })
        connect(spin->edit(), &QLineEdit::textChanged, this, &CropPanel::showApplied);
}

void CropPanel::showApplied()
{
    // The rectangle the filter really cuts from this photo, when the boxes
    // reach past it (the filter holds it inside the photo).
    QString text;
    // Without a photo the text stays empty and the note is hidden.
    if (!m_photoSize.isEmpty()) {
        const double left = boxValue(m_left->edit()->text());
        const double top = boxValue(m_top->edit()->text());
        const double width = boxValue(m_width->edit()->text());
        const double height = boxValue(m_height->edit()->text());
        const QRect whole(QPoint(0, 0), m_photoSize);
        // When cropRectangle gives no rectangle, the whole photo is taken as the one used.
        const QRect used
            = cropRectangle(left, top, width, height, m_photoSize.width(), m_photoSize.height())
                  .value_or(whole);
        // The boxes are floored before comparing, so left "10.7" is asked as 10. The note shows
        // only when the used rectangle differs from this one.
        const QRect asked(int(std::floor(left)), int(std::floor(top)), int(std::floor(width)),
            int(std::floor(height)));
        if (used != asked)
            text = used == whole
                ? tr("Applied to this photo: the whole photo (the rectangle reaches past it)")
                : tr("Applied to this photo: left %1, top %2, %3 x %4 (the rectangle is held "
                     "inside the photo)")
                      .arg(used.left())
                      .arg(used.top())
                      .arg(used.width())
                      .arg(used.height());
    }
    // Hiding an empty note leaves no blank row.
    m_applied->setText(text);
    m_applied->setVisible(!text.isEmpty());
}

void CropPanel::connectBox(Box box, DigitSpin* spin)
{
    connect(spin->edit(), &QLineEdit::textChanged, this, [this, box] { textChanged(box); });
    // The text on entry is kept so that focusLeft can put it back when the box is left empty.
    connect(spin->edit(), &DigitEdit::focusEntered, this,
        [this, box] { remembered(box) = edit(box)->text(); });
    connect(spin->edit(), &DigitEdit::focusLeft, this, [this, box] { focusLeft(box); });
    // A press on an arrow takes the focus from the box first, so that the
    // box's leaving rules run before the step.
    spin->upButton()->setFocusPolicy(Qt::ClickFocus);
    spin->downButton()->setFocusPolicy(Qt::ClickFocus);
    connect(spin->upButton(), &QToolButton::clicked, this, [this, box] { stepUp(box); });
    connect(spin->downButton(), &QToolButton::clicked, this, [this, box] { stepDown(box); });
}

// Height takes the final return after the switch, so every path returns an edit.
DigitEdit* CropPanel::edit(Box box) const
{
    switch (box) {
    case Box::Left:
        return m_left->edit();
    case Box::Top:
        return m_top->edit();
    case Box::Width:
        return m_width->edit();
    case Box::Height:
        break;
    }
    return m_height->edit();
}

// A reference to the public member, so the focus lambda writes the remembered text in place.
QString& CropPanel::remembered(Box box)
{
    switch (box) {
    case Box::Left:
        return strLastCropLeft;
    case Box::Top:
        return strLastCropTop;
    case Box::Width:
        return strLastCropWidth;
    case Box::Height:
        break;
    }
    return strLastCropHeight;
}

void CropPanel::textChanged(Box box)
{
    const QString text = edit(box)->text();
    // An empty box is tolerated while typing, and fills by the program compute nothing.
    if (text.isEmpty() || isCropLoading)
        return;
    if (box == Box::Left || box == Box::Top) {
        if (wholeValue(text) < 0) {
            // The corrected text is a change of its own, which recomputes.
            edit(box)->setText(QStringLiteral("0"));
            return;
        }
        Q_EMIT changed();
    } else if (wholeValue(text) >= 2) {
        Q_EMIT changed();
    }
}

void CropPanel::focusLeft(Box box)
{
    DigitEdit* input = edit(box);
    // Only the text from focus entry is put back; leaving a box does not update the remembered
    // text.
    if (input->text().isEmpty())
        input->setText(remembered(box));
    // Left and top need no check here, as textChanged has already corrected them.
    if ((box == Box::Width || box == Box::Height) && wholeValue(input->text()) < 2)
        input->setText(QStringLiteral("2"));
}

void CropPanel::stepUp(Box box)
{
    // No upper limit: the crop is fitted into the photo when it is applied.
    DigitEdit* input = edit(box);
    // Unreadable text counts as 0, so "abc" becomes "1". The new text goes through textChanged
    // like typing.
    input->setText(decimal(boxValue(input->text()) + 1));
}

void CropPanel::stepDown(Box box)
{
    // Left, top and width compare the text itself, so "02" in the width still
    // goes down; the height compares its whole value.
    DigitEdit* input = edit(box);
    const QString text = input->text();
    bool atLimit = false;
    switch (box) {
    case Box::Left:
    case Box::Top:
        // Compares the exact text, so only "0" stops the step.
        atLimit = text == QLatin1String("0");
        break;
    case Box::Width:
        atLimit = text == QLatin1String("2");
        break;
    case Box::Height:
        // "2.7" floors to 2, so it stops as well.
        atLimit = wholeValue(text) == 2;
        break;
    }
    if (!atLimit)
        input->setText(decimal(boxValue(text) - 1));
}

QString CropPanel::valueString() const
{
    // The texts are joined unchanged, for example "0;0;120;80".
    return QStringList { m_left->edit()->text(), m_top->edit()->text(), m_width->edit()->text(),
        m_height->edit()->text() }
        .join(QLatin1Char(';'));
}

void CropPanel::loadFields(const QStringList& fields)
{
    // Fields 1 to 4 are kept as text and not shown until preparePhoto runs in edit mode.
    strCropLeftValue = fieldText(fields, 1);
    strCropTopValue = fieldText(fields, 2);
    strCropWidthValue = fieldText(fields, 3);
    strCropHeightValue = fieldText(fields, 4);
}

void CropPanel::fill(
    const QString& left, const QString& top, const QString& width, const QString& height)
{
    // Only the changed signals are muted; each setText still runs showApplied.
    isCropLoading = true;
    m_left->edit()->setText(left);
    m_top->edit()->setText(top);
    m_width->edit()->setText(width);
    m_height->edit()->setText(height);
    isCropLoading = false;
}

void CropPanel::preparePhoto(const QSize& size, bool editMode)
{
    // Stored first, so that showApplied and resetToPhoto see the new photo.
    m_photoSize = size;
    isCropLoading = true;
    // With an empty size, the size label and the boxes keep their texts.
    if (!size.isEmpty()) {
        m_size->setText(tr("Original Image Size: %1 x %2").arg(size.width()).arg(size.height()));
        strLastCropLeft = QStringLiteral("0");
        strLastCropTop = QStringLiteral("0");
        strLastCropWidth = QString::number(size.width());
        strLastCropHeight = QString::number(size.height());
        // Left and top are not touched here; only width and height take the photo's size.
        m_width->edit()->setText(strLastCropWidth);
        m_height->edit()->setText(strLastCropHeight);
    }
    showApplied();
    // An entry edited without a photo keeps its rectangle all the same: OK
    // must not store the design values over it.
    if (editMode) {
        // fill clears isCropLoading itself; it is set false again below, with no box changed in
        // between.
        fill(strCropLeftValue, strCropTopValue, strCropWidthValue, strCropHeightValue);
        // Cleared so that the entry's texts are put in once only.
        strCropLeftValue.clear();
        strCropTopValue.clear();
        strCropWidthValue.clear();
        strCropHeightValue.clear();
    }
    isCropLoading = false;
}

void CropPanel::resetToPhoto()
{
    // Without a photo the rectangle returns to the 2 x 2 design values.
    const QString width
        = m_photoSize.isEmpty() ? QStringLiteral("2") : QString::number(m_photoSize.width());
    const QString height
        = m_photoSize.isEmpty() ? QStringLiteral("2") : QString::number(m_photoSize.height());
    strLastCropLeft = QStringLiteral("0");
    strLastCropTop = QStringLiteral("0");
    strLastCropWidth = width;
    strLastCropHeight = height;
    // Filled as a program load, so this reset emits no changed.
    fill(QStringLiteral("0"), QStringLiteral("0"), width, height);
}

} // namespace kelbrin::gui::editor
