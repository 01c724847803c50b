#pragma once
// applyFilterChain: applies the ticked entries of a chain, in order, to the
// current image of an imaging object. The processing run, the chain preview
// and the filter editor share it, so one entry gives the same pixels in all
// three.
#include "core/app/result.h"
#include "core/filters/filterentry.h"
#include "core/filters/imagingtarget.h"

#include <QDateTime>
#include <QList>
#include <QRect>

#include <atomic>
#include <functional>
#include <optional>

namespace kelbrin {

// What the appliers need besides the entry: the photo's path (for the date
// stamp), the clock, and the file system's modification times (both
// replaceable in tests).
struct FilterContext {
    QString sourcePath;
    std::function<QDateTime()> now; // default: the clock
    std::function<std::optional<QDateTime>(const QString&)>
        fileModified; // default: the file system
};

struct ChainCallbacks {
    // before a ticked entry is applied ("Status: Applying Filter - " + name)
    std::function<void(int index, const FilterEntry& entry)> applying;
    // after every entry, ticked or not, before the cancel flag is looked at
    std::function<void(int index)> afterEntry;
    // after each pass of a repeat-count entry (pass, passes)
    std::function<void(int pass, int passes)> pass;
};

// Applies the ticked entries of the chain (its length read once) to the
// target. A set cancel flag is seen after every entry, ticked or not, and
// stops the loop there. The scratch object holds watermark images while they
// are drawn. With a working area every operation is limited to it. An entry
// whose operation fails ends the chain: the failure names the entry and the
// reason the target gave.
Outcome applyFilterChain(const QList<FilterEntry>& chain, ImagingTarget& target,
    ImagingTarget& scratch, const FilterContext& context, const ChainCallbacks& callbacks = {},
    const std::atomic<bool>* cancel = nullptr,
    const std::optional<QRect>& workingArea = std::nullopt);

// Applies one entry by the dispatch table. `pass` is called after each pass of
// a repeat-count kind with (pass, passes), for the editor's progress bar.
// Returns false when the kind is unknown or the value string cannot be read;
// the image is then unchanged. Whether the operation itself worked, the
// target tells (ImagingTarget::failure).
bool applyFilterEntry(const QString& displayName, const QString& value, ImagingTarget& target,
    ImagingTarget& scratch, const FilterContext& context,
    const std::function<void(int, int)>& pass = {});

// Repeat counts beyond the editor's range (hand-edited projects) are held to
// it, so that a count such as 999999 cannot stall a run.
inline constexpr int kMaxRepeatCount = 10;

} // namespace kelbrin
