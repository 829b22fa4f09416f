/*
 * Either a value or an error message: Result<T> holds a variant whose first alternative is the
 * value, so ok() tests for index 0, while Result<void> keeps only the message and a flag.
 * make_error builds the Error that both convert from implicitly.
 */
#pragma once
// A small result type for operations that can fail with a message text.

#include <string>
#include <utility>
#include <variant>

namespace quarven {

struct Error {
    std::string message;
};

template <typename T>
class Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // value() and error() use std::get, which throws std::bad_variant_access when the other
    // alternative is held, so check ok() first.
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    const std::string& error() const { return std::get<1>(data_).message; }

private:
    std::variant<T, Error> data_;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

}  // namespace quarven
