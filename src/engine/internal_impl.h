#pragma once
// Template definitions of internal.h.
#include "engine/boundary.h"
#include <exception>
#include <new>

namespace kelbrin::engine::internal {

template<class Writer> Status writeAtomically(const std::string& target, Writer&& writer)
{
    AtomicFile file(target);
    if (file.path().empty())
        return Status::failure(file.error());
    // a message names the file the user asked for, not the temporary one
    const auto failed = [&](std::string message) { return file.failure(std::move(message)); };
    try {
        if (Status s = writer(file.path()); !s)
            return failed(s.reason());
    } catch (const vips::VError& e) {
        return failed(vipsMessage(e));
    } catch (const std::bad_alloc&) {
        return Status::failure("not enough memory");
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    return file.commit();
}

} // namespace kelbrin::engine::internal
