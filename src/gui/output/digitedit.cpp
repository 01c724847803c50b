/*
 * A right-aligned edit box whose validator lets through only digits (or nothing), reads its number
 * as truncatedNumber's value or 0 when that gives none, and emits a signal after each focus
 * change. DigitSpin puts such a box and a stacked pair of auto-repeating arrow buttons in one row.
 * It does not connect the arrows; callers reach them through upButton() and downButton().
 */
#include "gui/output/digitedit.h"

#include "core/app/numbers.h"

#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelbrin::gui {

DigitEdit::DigitEdit(const char* objectName, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QLatin1String(objectName));
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

int DigitEdit::number() const
{
    return truncatedNumber(text()).value_or(0);
}

void DigitEdit::showText(const QString& value)
{
    // setText would move the cursor to the end, so a text that already reads the same is left
    // alone.
    if (text() != value)
        setText(value);
}

void DigitEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Q_EMIT focusEntered();
}

void DigitEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusLeft();
}

DigitSpin::DigitSpin(
    const char* editName, const char* upName, const char* downName, QWidget* parent)
    : QWidget(parent)
    , m_edit(new DigitEdit(editName, this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_edit);
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    // Each arrow gets half the box's hinted height, so the pair is as tall as the box, but at
    // least 10 pixels: a hint of 22 gives 11, a hint of 16 gives 10.
    const int height = std::max(10, m_edit->sizeHint().height() / 2);
    for (auto [button, name, arrow] : { std::tuple { m_up, upName, Qt::UpArrow },
             std::tuple { m_down, downName, Qt::DownArrow } }) {
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        // Clicking an arrow leaves the focus in the box, so it does not emit focusLeft.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, height);
        arrows->addWidget(button);
    }
    row->addLayout(arrows);
    // Room the box is given beyond its own width goes after the arrows, so
    // that they stay next to it at every window size.
    row->addStretch(1);
    // The arrows go grey with the box.
    setFocusProxy(m_edit);
}

} // namespace kelbrin::gui
