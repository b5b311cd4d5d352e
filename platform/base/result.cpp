/*
 * Turns an Error into one line a person can read. Three factories build an Error, each filling the
 * fields its code needs.
 */
#include "platform/base/result.h"

#include <cstring>

namespace ce {

std::string_view errcName(Errc code) {
    switch (code) {
        case Errc::NotFound: return "not found";
        case Errc::TimedOut: return "timed out";
        case Errc::Busy: return "busy";
        case Errc::Damaged: return "damaged";
        case Errc::Refused: return "refused";
        case Errc::Invalid: return "invalid";
        case Errc::Io: return "input/output error";
    }
    // Reached only for a value outside the enumerators, since each case above returns.
    return "error";
}

std::string Error::message() const {
    std::string text = what;
    // An offset adds "at byte N". What "x" at offset 12 reads "x at byte 12"; an empty what gives
    // just "at byte 12".
    if (offset) text += (text.empty() ? "" : " ") + std::string("at byte ") + std::to_string(*offset);
    std::string cause = detail;
    // The system text is added only for Io errors with a nonzero errno. Detail "open" with ENOENT
    // reads "open: No such file or directory".
    if (code == Errc::Io && sysErrno != 0) {
        std::string system = std::strerror(sysErrno);
        cause = cause.empty() ? system : cause + ": " + system;
    }
    if (cause.empty()) cause = std::string(errcName(code));
    return text.empty() ? cause : text + ": " + cause;
}

Error Error::io(std::string what, int err, std::string detail) {
    Error error;
    error.code = Errc::Io;
    error.what = std::move(what);
    error.detail = std::move(detail);
    error.sysErrno = err;
    return error;
}

Error Error::damaged(std::string what, std::uint64_t offset, std::string detail) {
    Error error;
    error.code = Errc::Damaged;
    error.what = std::move(what);
    error.detail = std::move(detail);
    error.offset = offset;
    return error;
}

Error Error::of(Errc code, std::string what, std::string detail) {
    Error error;
    error.code = code;
    error.what = std::move(what);
    error.detail = std::move(detail);
    return error;
}

}  // namespace ce
