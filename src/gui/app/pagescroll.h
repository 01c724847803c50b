#pragma once
// Pages that scroll where the window is too low for them.
class QGroupBox;
class QScrollArea;

namespace kelbrin::gui {

// Moves what a page's box holds (its box layout's widgets, layouts and
// spacers, with their stretch) into a frameless scroll area that fills the
// box: where the window is too low for the page (a small screen, scale 2),
// the page scrolls instead of squeezing its rows over each other. Where
// there is room, it looks as before.
QScrollArea* scrollWhenLow(QGroupBox* page, const char* objectName);

} // namespace kelbrin::gui
