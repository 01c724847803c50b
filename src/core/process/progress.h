#pragma once
#include "core/app/numbers.h" // roundHalfToEven

#include <QString>

namespace kelbrin {

// The run's progress texts after `done` of `total` photos: "67 %" (the share
// rounded to the nearest whole number, an exact half to the even neighbour)
// and "2 / 3".
QString progressPercentText(int done, int total);
QString progressCountText(int done, int total);

} // namespace kelbrin
