#pragma once
// frmAbout: the modal About window with the product picture.
#include <QDialog>

namespace kelbrin::gui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace kelbrin::gui
