// The error style of our own readers and clients: a value, or the reason there is none.
// Exceptions stay for the few flows whose documented reaction is to raise to the caller.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace qor {

// Why an operation produced nothing; the reason is a sentence a log or a player can read.
struct Failure {
    QString reason;
};

inline Failure fail(QString reason) {
    return Failure{std::move(reason)};
}

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    // Only on success.
    const T& value() const& { return std::get<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    std::optional<T> toOptional() && {
        return ok() ? std::optional<T>(std::move(*this).value()) : std::nullopt;
    }

    // Empty on success.
    QString error() const { return ok() ? QString() : std::get<Failure>(state_).reason; }

private:
    std::variant<T, Failure> state_;
};

// Success without a value.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    QString error() const { return failure_ ? failure_->reason : QString(); }

private:
    std::optional<Failure> failure_;
};

using Status = Result<void>;

} // namespace qor
