#pragma once
// The outcome of a step of the headless system that can fail: a value (or,
// for Result<void>, just success), or the reason it failed, in words a user
// can read in a photo's status or under a preview. The engine has its own
// pair (engine::Result, engine::Status) in std::string; core code carries
// this one, in QString, up to the windows and the command line.
#include <QString>

#include <optional>
#include <utility>

namespace kelbrin {

// What kind of failure a step met, decided where it happened (from the errno
// of a failed write, a loader's own status), never from the words of its
// message.
enum class FailureKind {
    BadInput, // the photo, its settings or the place asked for: trying again will not help
    MayPass, // the output could not be written for a reason that may pass (a full
             // disk or quota, an I/O error, a network folder gone for a while)
    Cancelled,
    Limit, // refused by a limit (a size no photo may have)
    Internal,
};

template<class T = void> class Result {
public:
    Result(T value) // NOLINT(google-explicit-constructor): a value is a success
        : m_value(std::move(value))
    {
    }
    static Result failure(QString reason, FailureKind kind = FailureKind::BadInput)
    {
        Result r;
        r.m_reason = std::move(reason);
        r.m_kind = kind;
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    FailureKind kind() const { return m_kind; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const QString& reason() const { return m_reason; }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_reason;
    FailureKind m_kind = FailureKind::BadInput;
};

template<> class Result<void> {
public:
    Result() = default; // success
    static Result failure(QString reason, FailureKind kind = FailureKind::BadInput)
    {
        Result r;
        r.m_ok = false;
        r.m_reason = std::move(reason);
        r.m_kind = kind;
        return r;
    }

    bool ok() const { return m_ok; }
    FailureKind kind() const { return m_kind; }
    explicit operator bool() const { return m_ok; }
    const QString& reason() const { return m_reason; }

private:
    bool m_ok = true;
    QString m_reason;
    FailureKind m_kind = FailureKind::BadInput;
};

using Outcome = Result<void>;

} // namespace kelbrin
