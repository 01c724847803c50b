#include "gui/output/namepreview.h"

#include "gui/output/widgetmaking.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelbrin::gui {

QString NamePreviewDialog::noteFor(const ProcessingRun::PlannedOutput& line)
{
    if (!line.problem.isEmpty())
        return line.problem;
    QStringList notes;
    if (line.collides)
        notes << QStringLiteral("same name as another photo");
    if (line.replacesSource)
        notes << QStringLiteral("would replace a photo of the list");
    else if (line.exists)
        notes << QStringLiteral("would replace an existing file");
    return notes.join(QStringLiteral("; "));
}

NamePreviewDialog::NamePreviewDialog(const Job& job, const RunServices& services, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreviewNames"));
    setWindowTitle(QStringLiteral("Output names"));
    m_list = make::named(new QTreeWidget(this), "lvPreviewNames");
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({ QStringLiteral("Photo"), QStringLiteral("Page"),
        QStringLiteral("Output name"), QStringLiteral("Note") });
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_summary = make::label("lblPreviewNamesSummary", "", this);

    const std::vector<ProcessingRun::PlannedOutput> plan = ProcessingRun::plan(job, services);
    int marked = 0;
    for (const ProcessingRun::PlannedOutput& line : plan) {
        const QString note = noteFor(line);
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QDir::toNativeSeparators(line.source));
        item->setText(1, line.page > 0 ? QString::number(line.page) : QString());
        item->setText(2, QDir::toNativeSeparators(line.output));
        item->setText(3, note);
        item->setToolTip(2, item->text(2));
        item->setToolTip(0, item->text(0));
        if (!note.isEmpty()) {
            ++marked;
            for (int c = 0; c < 4; ++c)
                item->setForeground(c, QColor(0xb0, 0x30, 0x00));
        }
    }
    m_summary->setText(marked == 0
            ? QStringLiteral("%1 output(s), none marked.").arg(plan.size())
            : QStringLiteral("%1 output(s), %2 marked.").arg(plan.size()).arg(marked));
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < 4; ++c)
        m_list->resizeColumnToContents(c);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    resize(760, 420);
}

} // namespace kelbrin::gui
