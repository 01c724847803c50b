#pragma once
// Icons and pictures of the windows. Button icons come from the desktop's icon
// theme when it has them; otherwise from drawings of our own, so no button is
// ever blank. The splash, About and wizard pictures are always our own.
#include <QIcon>
#include <QPixmap>

namespace kelbrin::gui {

enum class Art {
    Photos, // cmdPhoto
    Filters, // cmdFilter
    Output, // cmdOutput
    Process, // cmdProcess, process commands
    Add, // cmdAdd
    Remove, // cmdRemove
    Previous, // cmdPreviewLeft
    Next, // cmdPreviewRight
    RenameAdd, // cmdRenameAdd
    NewProject,
    OpenProject,
    SaveProject,
    SaveProjectAs,
    OpenFolder,
    Help,
    About,
    Exit,
    ZoomIn,
    ZoomOut,
    Application,
};

// The theme icon for `art`, or our drawing when the theme has none.
QIcon artIcon(Art art);
// Our own drawing, whatever the theme has.
QIcon bundledIcon(Art art);

// The splash window's picture (also shown in the About window).
QPixmap productPicture(const QSize& size);
// The decorative picture imgKelbrin under the wizard buttons.
QPixmap wizardPicture(const QSize& size);
// The small logo imgLogo.
QPixmap logoPicture(const QSize& size);

} // namespace kelbrin::gui
