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
    setWindowTitle(QStringLiteral("Overwrite existing file?"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(message, this);
    label->setObjectName(QStringLiteral("lblMsg"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);

    auto* row = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        const char* tip;
        OverwriteAnswer answer;
    } kButtons[] = {
        // one mnemonic each: Alt+Y, A, S, L, B
        { "cmdYes", "&Yes", "Yes", OverwriteAnswer::Yes },
        { "cmdYesAll", "Yes to &All", "Yes to All", OverwriteAnswer::YesAll },
        { "cmdSkip", "&Skip", "Skip File", OverwriteAnswer::Skip },
        { "cmdSkipAll", "Skip A&ll", "Skip All", OverwriteAnswer::SkipAll },
        { "cmdAbort", "A&bort", "Abort", OverwriteAnswer::Abort },
    };
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QString::fromUtf8(b.tip));
        button->setAutoDefault(false);
        button->setDefault(b.answer == OverwriteAnswer::Yes); // Return answers Yes
        const OverwriteAnswer answer = b.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] {
            m_answer = answer;
            accept();
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    label->setMinimumWidth(520);
    setFixedSize(sizeHint().expandedTo(QSize(448, 87)));
}

} // namespace kelbrin::gui
