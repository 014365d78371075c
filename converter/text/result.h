#pragma once
// How a fallible function reports: a Status (done, or why not) or a Result<T> (the value, or
// why not). The message is the text the caller shows or logs as it is; the core's is a
// std::string, the updater's a QString (the same templates with another message type).
//
//   Result<std::string> Read(...) { ...; if (failed) return Failure{"Cannot read ..."}; return bytes; }
//   if (auto read = Read(path); !read) return Failure{read.error()};

#include <cassert>
#include <concepts>
#include <string>
#include <utility>
#include <variant>

namespace soranix {

// A failure on its way into a Status or a Result. Being a type of its own, it is never taken
// for a value, even where the value is a string like the message.
template <typename E>
struct Failure {
  E message;
};
template <typename E>
Failure(E) -> Failure<E>;  // Failure{"text"} holds a const char*, which any message type takes

template <typename E>
class [[nodiscard]] BasicStatus {
 public:
  BasicStatus() = default;  // success
  template <std::convertible_to<E> M>
  BasicStatus(Failure<M> failure) : error_(std::move(failure.message)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // The message; empty after a success.
  const E& error() const { return error_; }

 private:
  E error_{};
  bool failed_ = false;
};

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <std::convertible_to<E> M>
  Result(Failure<M> failure) : state_(std::in_place_index<1>, std::move(failure.message)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only after a success.
  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // The message; empty after a success.
  const E& error() const {
    static const E none{};
    return ok() ? none : std::get<1>(state_);
  }

  // The status alone, for a caller that passes the failure on.
  BasicStatus<E> status() const { return ok() ? BasicStatus<E>() : BasicStatus<E>(Failure<E>{error()}); }

 private:
  std::variant<T, E> state_;
};

using Status = BasicStatus<std::string>;

}  // namespace soranix
