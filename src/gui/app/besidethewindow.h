#pragma once
// Work that would hold the window for long (reading a large project, listing a
// folder tree, sorting a long list) runs on a thread of its own while the
// window's thread keeps painting; user input waits meanwhile, as it does while
// rows go into the photo list.
#include <functional>

namespace kelbrin::gui {

// Runs `work` on a thread of its own and returns when it is done, the
// window's events (but user input) handled meanwhile.
void runBesideTheWindow(const std::function<void()>& work);

} // namespace kelbrin::gui
