#pragma once
// How work on host files fails: a value, or an error number with the host
// path it concerns. Below the places that raise the program's own errors,
// every host routine answers in this one form, so a reason is never lost on
// the way up and never read from a global error variable after the fact.
//
// Error numbers are those of <cerrno> on every host (ENOENT, EACCES,
// ENOSPC...); an implementation on a system with errors of its own gives
// their nearest <cerrno> value. The few that <cerrno> has no name for are
// below.

#include "host/HostPath.h"

#include <cerrno>
#include <utility>
#include <variant>

namespace hostfile {

// A copy whose source changed while it was read, or whose copy did not come
// out at the source's size: no call failed, but the bytes cannot be
// trusted. Beyond every <cerrno> value.
inline constexpr int kCopyMismatch = 0x10000;

// A disk quota ran out: EDQUOT where the C library names it.
#ifdef EDQUOT
inline constexpr int kQuotaExceeded = EDQUOT;
#else
inline constexpr int kQuotaExceeded = 0x10001;
#endif

struct TError {
    int code = 0;       // a <cerrno> value, or one of the above
    THostPath path;     // the host path it concerns; may be empty
};

template <typename T>
class [[nodiscard]] TResult {
public:
    TResult(T value) : state_(std::move(value)) {}
    TResult(TError error) : state_(std::move(error)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return std::get<0>(state_); }
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    const TError& Error() const { return std::get<1>(state_); }

private:
    std::variant<T, TError> state_;
};

// Done, or the error that kept it from being done.
template <>
class [[nodiscard]] TResult<void> {
public:
    TResult() = default;
    TResult(TError error) : error_(std::move(error)), failed_(true) {}

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const TError& Error() const { return error_; }

private:
    TError error_;
    bool failed_ = false;
};

using TStatus = TResult<void>;

} // namespace hostfile
