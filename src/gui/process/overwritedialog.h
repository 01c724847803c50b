#pragma once
// frmOverwrite: asks whether an existing output file is replaced. It has no
// close box; one of its five buttons answers, Return is Yes and Escape Abort.
#include "core/process/overwrite.h"

#include <QDialog>

class QLabel;

namespace kelbrin::gui {

class OverwriteDialog : public QDialog {
    Q_OBJECT
public:
    explicit OverwriteDialog(const QString& message, QWidget* parent = nullptr);

    OverwriteAnswer answer() const { return m_answer; }

protected:
    void reject() override
    {
        m_answer = OverwriteAnswer::Abort;
        QDialog::reject();
    }

private:
    OverwriteAnswer m_answer = OverwriteAnswer::Skip;
};

} // namespace kelbrin::gui
