/*
 * Builds the modal About dialog: the product picture at 440 by 200 logical pixels above a
 * rich-text label, and an OK button that accepts the dialog.
 */
#include "gui/app/aboutdialog.h"

#include "core/imaging/startup.h"
#include "gui/app/artwork.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelbrin::gui {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    // Object names (frmAbout, imgAbout, lblAbout, cmdOK) let code find these widgets with
    // findChild.
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Kelbrin Pro..."));
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgAbout"));
    picture->setPixmap(productPicture(QSize(440, 200)));

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("lblAbout"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    // The three placeholders are filled in order by the multi-argument arg: %1 the program
    // version, %2 the running Qt version, %3 the engine's version text.
    text->setText(tr("<b>Kelbrin Pro</b> %1<br>A batch photo processor: collect photos, build a "
                     "chain of filters, choose the output and process them all at once."
                     "<br><br><small>Qt %2, libvips %3</small>")
                      .arg(QStringLiteral(KELBRIN_VERSION), QString::fromLatin1(qVersion()),
                          imaging::engineVersion()));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // SetFixedSize fixes the window at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace kelbrin::gui
