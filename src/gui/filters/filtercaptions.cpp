/*
 * Looks up the catalogue's English names and captions and translates them in the catalogue's
 * translation context.
 */
#include "gui/filters/filtercaptions.h"

#include <QCoreApplication>

namespace kelbrin::gui {

QString filterCaption(FilterKind kind)
{
    return QCoreApplication::translate(kFilterContext, filterInfo(kind).displayName);
}

QString filterCaption(const QString& displayName)
{
    // A name the catalogue does not know is returned unchanged, untranslated.
    if (const FilterKindInfo* info = findFilterByName(displayName))
        return filterCaption(info->kind);
    return displayName;
}

QString filterMenuCaption(FilterKind kind)
{
    return QCoreApplication::translate(kFilterContext, filterInfo(kind).menuCaption);
}

QString menuGroupCaptionText(MenuGroup group)
{
    return QCoreApplication::translate(kFilterContext, menuGroupCaption(group));
}

QString subMenuCaptionText(SubMenu sub)
{
    return QCoreApplication::translate(kFilterContext, subMenuCaption(sub));
}

} // namespace kelbrin::gui
