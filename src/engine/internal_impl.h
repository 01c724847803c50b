#pragma once
// Template definitions of internal.h.
#include <exception>
#include <new>

namespace kelbrin::engine::internal {

template<class Writer> Status writeAtomically(const std::string& target, Writer&& writer)
{
    AtomicFile file(target);
    if (file.path().empty())
        return Status::failure(file.error());
    try {
        if (Status s = writer(file.path()); !s)
            return s;
    } catch (const vips::VError& e) {
        return Status::failure(vipsMessage(e));
    } catch (const std::bad_alloc&) {
        return Status::failure("not enough memory");
    } catch (const std::exception& e) {
        return Status::failure(e.what());
    }
    return file.commit();
}

} // namespace kelbrin::engine::internal
