/*
 * Builds the modal overwrite question: a wrapping, mouse-selectable message above a row of five
 * buttons. Each button stores its OverwriteAnswer in m_answer and accepts, so answer() holds the
 * choice once the dialog returns. Escape goes through the overridden reject() and gives Abort
 * instead.
 */
#include "gui/process/overwritedialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelbrin::gui {

OverwriteDialog::OverwriteDialog(const QString& message, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmOverwrite"));
    setWindowTitle(tr("Overwrite existing file?"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(message, this);
    label->setObjectName(QStringLiteral("lblMsg"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);

    auto* row = new QHBoxLayout;
    // QT_TR_NOOP only marks the texts for translation; tr() translates them when the buttons are
    // made below.
    const struct {
        const char* name;
        const char* caption;
        const char* tip;
        OverwriteAnswer answer;
    } kButtons[] = {
        // one mnemonic each: Alt+Y, A, S, L, B
        { "cmdYes", QT_TR_NOOP("&Yes"), QT_TR_NOOP("Yes"), OverwriteAnswer::Yes },
        { "cmdYesAll", QT_TR_NOOP("Yes to &All"), QT_TR_NOOP("Yes to All"),
            OverwriteAnswer::YesAll },
        { "cmdSkip", QT_TR_NOOP("&Skip"), QT_TR_NOOP("Skip File"), OverwriteAnswer::Skip },
        { "cmdSkipAll", QT_TR_NOOP("Skip A&ll"), QT_TR_NOOP("Skip All"), OverwriteAnswer::SkipAll },
        { "cmdAbort", QT_TR_NOOP("A&bort"), QT_TR_NOOP("Abort"), OverwriteAnswer::Abort },
    };
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(tr(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(tr(b.tip));
        // With auto-default off a focused button does not take Return, so Return always reaches
        // the one default button, Yes.
        button->setAutoDefault(false);
        button->setDefault(b.answer == OverwriteAnswer::Yes); // Return answers Yes
        // The answer is copied out, because `b` refers into kButtons, a local array that is gone
        // once the constructor returns while the lambda lives on.
        const OverwriteAnswer answer = b.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] {
            m_answer = answer;
            accept();
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    label->setMinimumWidth(520);
    // The dialog is fixed at its size hint, but never smaller than 448 x 87, so it cannot be
    // resized.
    setFixedSize(sizeHint().expandedTo(QSize(448, 87)));
}

} // namespace kelbrin::gui
