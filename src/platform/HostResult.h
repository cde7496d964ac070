#pragma once
// How work on host files fails: a value, or the system's error number with
// the host path it concerns. Below the places that raise the program's own
// errors, every host-file routine answers in this one form, so a reason is
// never lost on the way up and never read from errno after the fact.

#include <cerrno>
#include <string>
#include <utility>
#include <variant>

namespace hostfile {

struct TError {
    int code = 0;        // errno value
    std::string path;    // the host path it concerns; may be empty
};

// The error errno holds now, for path.
inline TError LastError(std::string path)
{
    return {errno, std::move(path)};
}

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
