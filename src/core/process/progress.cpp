#include "core/process/progress.h"

#include <cmath>

namespace kelbrin {

QString progressPercentText(int done, int total)
{
    if (total <= 0)
        return QStringLiteral("0 %");
    // exact in integers: done * 100 / total, with the half decided on the remainder
    const long long num = static_cast<long long>(done) * 100;
    long long q = num / total;
    const long long r = num % total;
    if (2 * r > total || (2 * r == total && q % 2 != 0))
        ++q;
    return QString::number(q) + QStringLiteral(" %");
}

QString progressCountText(int done, int total)
{
    return QString::number(done) + QStringLiteral(" / ") + QString::number(total);
}

} // namespace kelbrin
