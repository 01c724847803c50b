/*
 * Runs filter entries against an imaging target. One entry is looked up in the catalogue by
 * display name, its value string is parsed by that kind's layout, and the kind's applier is
 * called. The chain walks the entries in order and stops at the target's first recorded failure or
 * at a set cancel flag.
 */
#include "core/filters/dispatcher.h"

#include "core/filters/appliers.h"
#include "core/filters/catalogue.h"

namespace kelbrin {

bool applyFilterEntry(const QString& displayName, const QString& valueString, ImagingTarget& target,
    ImagingTarget& scratch, const FilterContext& context, const std::function<void(int, int)>& pass)
{
    const FilterKindInfo* info = findFilterByName(displayName);
    if (!info)
        return false;
    // An unknown name or an unreadable value returns false before the target is touched.
    const std::optional<FilterValue> parsed = FilterValue::parse(info->layout, valueString);
    if (!parsed)
        return false;
    info->apply(*parsed, ApplyCall { target, scratch, context, pass });
    return true;
}

Outcome applyFilterChain(const QList<FilterEntry>& chain, ImagingTarget& target,
    ImagingTarget& scratch, const FilterContext& context, const ChainCallbacks& callbacks,
    const std::atomic<bool>* cancel, const std::optional<QRect>& workingArea)
{
    // The area is set or cleared on every call, so one left over from an earlier run never limits
    // this one.
    if (workingArea)
        target.limitWorkingArea(
            workingArea->left(), workingArea->top(), workingArea->width(), workingArea->height());
    else
        target.clearWorkingArea();

    const qsizetype count = chain.size();
    for (qsizetype i = 0; i < count; ++i) {
        const FilterEntry& entry = chain[i];
        if (entry.ticked) {
            if (callbacks.applying)
                callbacks.applying(static_cast<int>(i), entry);
            // The return value is not checked: an entry with an unknown kind or an unreadable
            // value is passed over, and only the target's failure ends the chain.
            applyFilterEntry(
                entry.displayName, entry.value, target, scratch, context, callbacks.pass);
            // Once the target records a failure, later operations do nothing, so the chain stops
            // here. The reason is prefixed with the name, as in "Blur: " + reason.
            if (const Outcome failed = target.failure(); !failed)
                return Outcome::failure(
                    entry.displayName + QStringLiteral(": ") + failed.reason(), failed.kind());
        }
        if (callbacks.afterEntry)
            callbacks.afterEntry(static_cast<int>(i));
        // A cancel returns success, not a failure, after afterEntry has run for this entry.
        if (cancel && cancel->load())
            break;
    }
    return {};
}

} // namespace kelbrin
