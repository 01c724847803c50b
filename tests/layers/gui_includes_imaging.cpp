// The same set-up as gui_includes_engine.cpp, through core/imaging: it
// compiles, so that probe fails for its include alone.
#include "core/imaging/render.h"

int imagingProbe()
{
    return kelbrin::imaging::Photo().isNull() ? 0 : 1;
}
