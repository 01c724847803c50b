#pragma once
// The outcome of a step that can fail, one type from the engine up to the
// windows and the command line: a value (or, for BasicResult<void>, just
// success), or a failure with its kind and a sentence a user can read. The
// text type is the layer's own: std::string in the engine, which keeps no Qt
// (engine::Result, engine::Status), QString in the core and above (Result,
// Outcome in core/app/result.h).
#include <optional>
#include <utility>

namespace kelbrin {

// What kind of failure a step met, decided where it happened (from the errno
// of a failed write, a loader's own status, a limit), never from the words
// of its message.
enum class FailureKind {
    BadInput, // the photo, its settings or the place asked for: trying again will not help
    MayPass, // the output could not be written for a reason that may pass (a full
             // disk or quota, an I/O error, a network folder gone for a while)
    Cancelled,
    Limit, // refused by a limit (a size no photo may have)
    Internal,
};

template<class T, class Text> class BasicResult {
public:
    BasicResult(T value) // NOLINT(google-explicit-constructor): a value is a success
        : m_value(std::move(value))
    {
    }
    static BasicResult failure(Text reason, FailureKind kind = FailureKind::BadInput)
    {
        BasicResult r;
        r.m_reason = std::move(reason);
        r.m_kind = kind;
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    FailureKind kind() const { return m_kind; }
    const Text& reason() const { return m_reason; }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T* operator->() const { return &*m_value; }

private:
    BasicResult() = default;
    std::optional<T> m_value;
    Text m_reason;
    FailureKind m_kind = FailureKind::BadInput;
};

template<class Text> class BasicResult<void, Text> {
public:
    BasicResult() = default; // success
    static BasicResult failure(Text reason, FailureKind kind = FailureKind::BadInput)
    {
        BasicResult r;
        r.m_ok = false;
        r.m_reason = std::move(reason);
        r.m_kind = kind;
        return r;
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    FailureKind kind() const { return m_kind; }
    const Text& reason() const { return m_reason; }

private:
    bool m_ok = true;
    Text m_reason;
    FailureKind m_kind = FailureKind::BadInput;
};

} // namespace kelbrin
