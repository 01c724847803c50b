/*
 * Sorts the errno of a failed write into MayPass, for failures that can clear by themselves, or
 * BadInput for any other value.
 */
#include "core/app/writefailure.h"

#include <cerrno>

namespace kelbrin {

FailureKind writeFailureKind(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case ENOTCONN:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOMEM:
    case EAGAIN:
        return FailureKind::MayPass;
    // Zero and any errno not listed above land here.
    default:
        return FailureKind::BadInput;
    }
}

} // namespace kelbrin
