#pragma once

namespace kelbrin {

// The order in which a step reads a photo's rows: a filter of the chain, or
// the saver of the output format. It decides whether the photo can stream to
// the step from its decoder (ordered from most to least orderly).
enum class RowAccess {
    TopToBottom, // colour changes, small neighbourhoods, crop; most savers
    MostlyTopToBottom, // and now and then back a little: text and images drawn over the photo
    Any, // flips, rotations, waves, Remove Border (reads the whole photo before it cuts), a saver
         // that reads the photo twice
};

} // namespace kelbrin
