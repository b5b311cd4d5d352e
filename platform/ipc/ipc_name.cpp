#include "platform/ipc/ipc_name.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ce::detail {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendUnit(std::string& out, char16_t unit) {
    if (unit >= 0x20 && unit < 0x7F && unit != u'/' && unit != u'%') {
        out += static_cast<char>(unit);
        return;
    }
    out += '%';
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

std::string hashHex(std::u16string_view name) {
    std::vector<unsigned char> bytes;
    bytes.reserve(name.size() * 2);
    for (char16_t unit : name) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    // sodium_init only picks faster code paths for the hash; the result is the same without it.
    static const bool sodiumReady = sodium_init() >= 0;
    (void)sodiumReady;
    std::array<unsigned char, 16> digest{};
    crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
    std::string out;
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

}  // namespace

std::optional<std::string> encodeObjectName(std::u16string_view name) {
    if (name.empty()) return std::nullopt;
    std::string out;
    for (char16_t unit : name) appendUnit(out, unit);
    if (out.size() <= kMaxEncodedName) return out;

    // Cut at a whole unit so that the prefix stays readable, then add the hash of the full name.
    constexpr std::size_t kPrefix = kMaxEncodedName - 2 - 32 - 6;
    std::string hashed;
    for (char16_t unit : name) {
        std::string piece;
        appendUnit(piece, unit);
        if (hashed.size() + piece.size() > kPrefix) break;
        hashed += piece;
    }
    return hashed + "%H" + hashHex(name);
}

}  // namespace ce::detail
