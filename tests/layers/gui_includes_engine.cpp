// Built by a test that expects it not to compile: a file built as the window
// is built may not include an engine header (the engine is reached through
// core/imaging).
#include "engine/image.h"

int engineProbe()
{
    return 0;
}
