// Errors as values at the module boundaries: a fallible call that a caller must be able to explain
// returns Result<T> (or Status when there is no value), which holds either the value or an Error
// naming the cause. Exceptions never cross a module boundary; the message a person sees is made
// from the Error at one place, the program's own boundary (its command or its message box).
#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace ce {

enum class Errc : std::uint8_t {
    NotFound,  // the thing asked for does not exist
    TimedOut,  // a wait ran out
    Busy,      // another party holds what is needed (a lock, a write)
    Damaged,   // stored bytes do not read as what they should be; offset says where reading stopped
    Refused,   // the request is not allowed (access, ownership, a rule of the caller's input)
    Invalid,   // the caller's input is not a valid request
    Io,        // the operating system failed the call; sysErrno holds its errno
};

// What went wrong, in words a person can act on: "<what>: <cause>" once formatted.
struct Error {
    Errc code = Errc::Io;
    std::string what;     // the object concerned, e.g. "storage.dat" or a device path
    std::string detail;   // the cause in words, e.g. "record 3: action length 9 is too short"
    int sysErrno = 0;     // for Errc::Io (0 when unknown)
    std::optional<std::uint64_t> offset;  // for Errc::Damaged: the byte where reading stopped

    // "<what>: <detail>", with " at byte N" for a damage and the system's text for an errno.
    std::string message() const;

    static Error io(std::string what, int err, std::string detail = {});
    static Error damaged(std::string what, std::uint64_t offset, std::string detail);
    static Error of(Errc code, std::string what, std::string detail = {});
};

// The short name of a cause ("not found", "timed out", ...), for messages and logs.
std::string_view errcName(Errc code);

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }
    Errc code() const { return error().code; }

    // The value as an optional, for callers that only need to know whether it worked.
    std::optional<T> toOptional() && {
        if (!ok()) return std::nullopt;
        return std::move(value());
    }

private:
    std::variant<T, Error> state_;
};

// A result without a value: success or an Error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }
    Errc code() const { return error_->code; }

private:
    std::optional<Error> error_;
};

}  // namespace ce
