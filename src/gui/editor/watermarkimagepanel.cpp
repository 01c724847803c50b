/*
 * Edits the settings of a watermark image entry: a file path typed or chosen through a file
 * dialog, a scale in percent, a share of the photo's width and a position. The scale box is held
 * to 1 to 100 by rewriting its own text, and every accepted edit emits the panel's changed signal.
 * valueString joins the fields with semicolons, adding the width share only when it is above 0.
 * loadFields reads them back from fields 1 to 4, and reset restores the defaults the constructor
 * sets.
 */
#include "gui/editor/watermarkimagepanel.h"

#include "core/photos/photopaths.h"
#include "gui/app/lastfolders.h"
#include "gui/dialogs/dialogs.h"
#include "gui/editor/croppanel.h"
#include "gui/editor/editorinputs.h"
#include "gui/output/digitedit.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kelbrin::gui::editor {

// The defaults set here, a scale of 100 and the position LeftTop, are the same ones reset()
// restores.
WatermarkImagePanel::WatermarkImagePanel(QWidget* parent)
    : SettingsPanel("gbWatermarkImage", parent)
    , m_file(new QLineEdit(this))
    , m_scale(new DigitSpin(
          "txtWatermarkScale", "cmdWatermarkImageScaleUp", "cmdWatermarkImageScaleDown", this))
    , m_position(new PositionGroup(QStringLiteral("cmdWatermarkImage"), this))
{
    m_file->setObjectName(QStringLiteral("txtWatermarkImage"));
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("cmdBrowseWatermarImage"));
    browse->setToolTip(tr("Browse for watermark image"));
    browse->setAutoDefault(false);
    // The scale box is given a fixed width so the "%" label stays right beside it.
    m_scale->edit()->setFixedWidth(60);
    m_scale->edit()->setText(QStringLiteral("100"));
    m_position->setPosition(QStringLiteral("LeftTop"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Watermark Image:"), this), 0, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    grid->addLayout(fileRow, 0, 1);
    grid->addWidget(new QLabel(tr("Scale:"), this), 1, 0);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(m_scale);
    scaleRow->addWidget(new QLabel(QStringLiteral("%"), this));
    scaleRow->addStretch(1);
    grid->addLayout(scaleRow, 1, 1);
    // The width share is handed the scale spin and takes the row under it, in the same column.
    m_photoWidth
        = new PhotoWidthShare("chkWatermarkPhotoWidth", "spnWatermarkPhotoWidth", m_scale, this);
    grid->addWidget(m_photoWidth, 2, 1);
    // The position group spans rows 0 to 3 of the third column, and row 3 takes the spare height,
    // so the file and scale rows stay packed at the top.
    grid->addWidget(m_position, 0, 2, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(m_photoWidth, &PhotoWidthShare::changed, this, &SettingsPanel::changed);

    // Typing a path recomputes nothing; OK stores whatever the box holds.
    connect(browse, &QPushButton::clicked, this, &WatermarkImagePanel::browse);
    // Every text change goes through scaleChanged, including the ones made by setText in the
    // arrows, the clamps and the focus handlers below.
    connect(m_scale->edit(), &QLineEdit::textChanged, this, &WatermarkImagePanel::scaleChanged);
    // The text on entering the box is what a box left empty gets back.
    connect(m_scale->edit(), &DigitEdit::focusEntered, this,
        [this] { strLastWatermarkScale = m_scale->edit()->text(); });
    connect(m_scale->edit(), &DigitEdit::focusLeft, this, [this] {
        // An empty box emits nothing in scaleChanged, so putting the old text back here is what
        // fires the next change.
        if (m_scale->edit()->text().isEmpty())
            m_scale->edit()->setText(strLastWatermarkScale);
    });
    // A press on an arrow takes the focus from the box first (see the crop boxes).
    m_scale->upButton()->setFocusPolicy(Qt::ClickFocus);
    m_scale->downButton()->setFocusPolicy(Qt::ClickFocus);
    // The arrows only rewrite the text, and scaleChanged then clamps it and emits changed.
    connect(m_scale->upButton(), &QToolButton::clicked, this, &WatermarkImagePanel::stepUp);
    connect(m_scale->downButton(), &QToolButton::clicked, this, &WatermarkImagePanel::stepDown);
    connect(m_position, &PositionGroup::positionPressed, this, &SettingsPanel::changed);
}

QString WatermarkImagePanel::file() const
{
    return m_file->text();
}

void WatermarkImagePanel::browse()
{
    // Starts in the last folder used for watermark images, with the watermark formats as the
    // filter.
    const QString chosen = dialogs().openFileName(window(), tr("Select Photo(s)"),
        lastFolder(FolderKind::WatermarkImages),
        translatedNameFilters(toQtNameFilters(watermarkDialogFilter())));
    if (chosen.isEmpty())
        return;
    // The folder is remembered even when the chosen file is then rejected.
    rememberFolder(FolderKind::WatermarkImages, chosen);
    if (isWatermarkImageFile(chosen) && QFileInfo(chosen).size() > 0)
        m_file->setText(chosen);
    Q_EMIT changed();
}

void WatermarkImagePanel::scaleChanged()
{
    QLineEdit* input = m_scale->edit();
    const QString text = input->text();
    // An empty box is left as it is until focus leaves it.
    if (text.isEmpty())
        return;
    // Each correction is a change of its own, which recomputes.
    if (wholeValue(text) > 100) {
        input->setText(QStringLiteral("100"));
        return;
    }
    // Only the exact text "0" is raised to "1", the lowest scale.
    if (text == QLatin1String("0")) {
        input->setText(QStringLiteral("1"));
        return;
    }
    Q_EMIT changed();
}

void WatermarkImagePanel::stepUp()
{
    QLineEdit* input = m_scale->edit();
    // At "100" nothing happens; otherwise "42" becomes "43", and anything above 100 is clamped by
    // scaleChanged.
    if (input->text() != QLatin1String("100"))
        input->setText(decimal(boxValue(input->text()) + 1));
}

void WatermarkImagePanel::stepDown()
{
    QLineEdit* input = m_scale->edit();
    // At "1" nothing happens; otherwise "43" becomes "42", and "0" is raised back to "1" by
    // scaleChanged.
    if (input->text() != QLatin1String("1"))
        input->setText(decimal(boxValue(input->text()) - 1));
}

QString WatermarkImagePanel::valueString() const
{
    QStringList fields { m_file->text(), m_scale->edit()->text(), m_position->selectedPosition() };
    // written only when chosen: an entry sized by its scale keeps its old form
    if (m_photoWidth->percent() > 0)
        fields << QString::number(m_photoWidth->percent());
    // For example "logo.png;50;LeftTop", or "logo.png;50;LeftTop;30" with a width share of 30.
    return fields.join(QLatin1Char(';'));
}

void WatermarkImagePanel::loadFields(const QStringList& fields)
{
    // Field 0 is not read here; the panel's values start at field 1.
    m_file->setText(fieldText(fields, 1));
    m_scale->edit()->setText(fieldText(fields, 2));
    m_position->setPosition(fieldText(fields, 3));
    // A missing or unreadable fourth field gives 0, the "not chosen" value that valueString leaves
    // out.
    m_photoWidth->setPercent(fieldFloor(fields, 4).value_or(0));
}

void WatermarkImagePanel::reset()
{
    // The same defaults as the constructor, with no file and no width share.
    m_file->clear();
    m_scale->edit()->setText(QStringLiteral("100"));
    m_position->setPosition(QStringLiteral("LeftTop"));
    m_photoWidth->setPercent(0);
}

} // namespace kelbrin::gui::editor
