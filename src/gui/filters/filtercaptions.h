#pragma once
// The filter catalogue's names as the window shows them: translated, while
// the entries keep the English display name they are stored and looked up by.
#include "core/filters/catalogue.h"

#include <QString>

namespace kelbrin::gui {

// The translation context of the catalogue's names and menu captions.
inline constexpr const char* kFilterContext = "kelbrin::FilterCatalogue";

// The name of a kind, or of a chain entry by its stored display name (a name
// the catalogue does not know is shown as it is).
QString filterCaption(FilterKind kind);
QString filterCaption(const QString& displayName);
// The caption of a kind's entry in the filter menu.
QString filterMenuCaption(FilterKind kind);
QString menuGroupCaptionText(MenuGroup group);
QString subMenuCaptionText(SubMenu sub);

} // namespace kelbrin::gui
