// `cedevice reg`: a small editor of the device registry for tests and users.
//   cedevice reg get DIR ROOT\key\value
//   cedevice reg set DIR ROOT\key\value (dword|sz|binary|multi_sz) [VALUE...]
//   cedevice reg delete DIR ROOT\key\value      (or --key: ROOT\key with all its subkeys)
//   cedevice reg list DIR ROOT\key
// ROOT is a root's full name ("HKEY_LOCAL_MACHINE") or its short form (HKLM, HKCR, HKU, HKCU).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "device/cedevice/cedevice_commands.h"
#include "platform/base/text.h"
#include "platform/store/registry.h"

namespace orlavo::device {

namespace {

// A parsed registry path. key and value stay empty when the text has no part for them, e.g. "HKLM"
// alone sets only root.
struct RegPath {
    ce::RegRoot root = ce::RegRoot::LocalMachine;
    std::u16string key;
    std::u16string value;
};

std::optional<ce::RegRoot> rootArgument(std::u16string_view name) {
    // Full names are tried first through the platform. The short forms must match exactly, so
    // "hklm" is refused unless regRootFromName accepts it.
    if (auto root = ce::regRootFromName(name)) return root;
    if (name == u"HKLM") return ce::RegRoot::LocalMachine;
    if (name == u"HKCR") return ce::RegRoot::ClassesRoot;
    if (name == u"HKU") return ce::RegRoot::Users;
    if (name == u"HKCU") return ce::RegRoot::CurrentUser;
    return std::nullopt;
}

// ROOT\a\b\c: with a value name, key "a\b" and value "c"; as a key path, key "a\b\c".
std::optional<RegPath> parsePath(const std::string& text, bool withValue) {
    const std::u16string path = ce::toUtf16(text);
    const auto cut = path.find(u'\\');
    // substr with npos takes the whole text, so a path with no backslash is all root name.
    const auto root = rootArgument(std::u16string_view(path).substr(0, cut));
    // A value path needs at least one backslash after the root; a key path may be the root alone.
    if (!root || (withValue && cut == std::u16string::npos)) {
        fail("not a registry path of the form ROOT\\key" + std::string(withValue ? "\\value" : "") +
             ": " + text);
        return std::nullopt;
    }
    RegPath result;
    result.root = *root;
    if (cut == std::u16string::npos) return result;
    const std::u16string rest = path.substr(cut + 1);
    if (!withValue) {
        result.key = rest;
        return result;
    }
    // The last backslash separates key from value. "HKLM\c" gives an empty key and value "c";
    // "HKLM\a\" gives key "a" and an empty value name.
    const auto last = rest.rfind(u'\\');
    if (last == std::u16string::npos) {
        result.value = rest;
    } else {
        result.key = rest.substr(0, last);
        result.value = rest.substr(last + 1);
    }
    return result;
}

std::string typeName(ce::RegType type) {
    switch (type) {
        case ce::RegType::Dword:
            return "dword";
        case ce::RegType::Sz:
            return "sz";
        case ce::RegType::Binary:
            return "binary";
        case ce::RegType::MultiSz:
            return "multi_sz";
    }
    // An unknown type prints as "type" plus its number, e.g. "type7".
    return "type" + std::to_string(static_cast<std::uint32_t>(type));
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const auto b : bytes) {
        // High nibble first, in lowercase: byte 0xA5 becomes "a5".
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> unhex(std::string_view text) {
    // Odd-length text cannot be whole bytes; empty text gives an empty vector.
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        // The end check refuses a pair from_chars only half reads, e.g. "1g" stops after "1". A
        // "-" is refused because the target is unsigned.
        if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

std::optional<std::uint32_t> parseDword(std::string_view text) {
    int base = 10;
    // The prefix switches to hex only when digits follow. "0x" alone stays base 10, and from_chars
    // stops at the x, so the end check refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Parsed into 64 bits so that a number just above 0xFFFFFFFF reaches the range check. One
    // beyond 64 bits makes from_chars report an error.
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        value > 0xFFFFFFFFULL) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The value as `get` prints it: a DWORD in decimal, strings as text (one line per string of a
// MULTI_SZ), anything else as hex bytes.
std::string printable(const ce::RegValue& value) {
    switch (value.type) {
        case ce::RegType::Dword:
            // A DWORD whose data cannot be read as a number leaves the switch and prints as hex.
            if (const auto number = ce::dwordFromValue(value)) return std::to_string(*number);
            break;
        case ce::RegType::Sz:
            return ce::toUtf8(ce::stringFromBytes(value.data));
        case ce::RegType::MultiSz: {
            std::string text;
            for (const auto& one : ce::multiStringFromBytes(value.data)) {
                // Strings are joined with newlines, one per line; an empty list prints as an empty
                // line.
                if (!text.empty()) text += '\n';
                text += ce::toUtf8(one);
            }
            return text;
        }
        case ce::RegType::Binary:
            break;
    }
    return hex(value.data);
}

// The value on one line, as `list` prints it: strings quoted as JSON.
std::string oneLine(const ce::RegValue& value) {
    const auto json = [](const nlohmann::json& j) {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // JSON quoting keeps a text with spaces or newlines on one line. DWORD and binary values print
    // as `get` prints them.
    if (value.type == ce::RegType::Sz) return json(ce::toUtf8(ce::stringFromBytes(value.data)));
    if (value.type == ce::RegType::MultiSz) {
        auto array = nlohmann::json::array();
        for (const auto& one : ce::multiStringFromBytes(value.data))
            array.push_back(ce::toUtf8(one));
        return json(array);
    }
    return printable(value);
}

std::optional<ce::RegValue> valueFromArguments(const std::string& type,
                                               const std::vector<std::string>& values) {
    if (type == "dword") {
        // Exactly one argument is accepted; none, several or an unparsable one all give the same
        // message.
        const auto number = values.size() == 1 ? parseDword(values[0]) : std::nullopt;
        if (!number) {
            fail("a dword takes one number (decimal or 0x hex) up to 0xFFFFFFFF");
            return std::nullopt;
        }
        return ce::RegValue{ce::RegType::Dword, ce::dwordBytes(*number)};
    }
    if (type == "sz") {
        if (values.size() != 1) {
            fail("an sz value takes one text");
            return std::nullopt;
        }
        return ce::RegValue{ce::RegType::Sz, ce::stringBytes(ce::toUtf16(values[0]))};
    }
    if (type == "binary") {
        // binary takes no argument as an empty value and one argument as hex digits, and refuses
        // more.
        const auto bytes = values.empty()       ? std::optional(std::vector<std::uint8_t>{})
                           : values.size() == 1 ? unhex(values[0])
                                                : std::nullopt;
        if (!bytes) {
            fail("a binary value takes its bytes as one string of hex digits");
            return std::nullopt;
        }
        return ce::RegValue{ce::RegType::Binary, *bytes};
    }
    if (type == "multi_sz") {
        // Any number of arguments, including none, is accepted, each becoming one string.
        std::vector<std::u16string> texts;
        for (const auto& value : values) texts.push_back(ce::toUtf16(value));
        return ce::RegValue{ce::RegType::MultiSz, ce::multiStringBytes(texts)};
    }
    // The message is printed here; the caller turns nullopt into exit code 1.
    fail("unknown value type " + type + " (dword, sz, binary, multi_sz)");
    return std::nullopt;
}

// The registry of the device named on the command line, opened into `device`; nullptr (after
// saying why) when there is none.
ce::Registry* openRegistry(std::optional<ce::Device>& device, const std::string& dir) {
    // The device is stored in the caller's optional because the registry pointer is obtained from
    // it; the caller keeps it alive while using the pointer.
    device = deviceArgument(dir);
    if (!device) return nullptr;
    auto registry = device->registry();
    if (!registry) {
        fail("cannot open the registry of " + device->root().dbPath().string());
        return nullptr;
    }
    return *registry;
}

// One set of fields for every reg subcommand, shared by their callbacks; reg requires exactly one
// subcommand, so only one of them reads it.
struct Arguments {
    std::string dir;
    std::string path;
    std::string type;
    std::vector<std::string> values;
    bool key = false;
};

int runGet(const Arguments& args) {
    // The path is checked before the device is opened, so a malformed path fails without touching
    // the device.
    const auto path = parsePath(args.path, true);
    if (!path) return 1;
    std::optional<ce::Device> device;
    auto* registry = openRegistry(device, args.dir);
    if (!registry) return 1;
    const auto value = registry->getValue(path->root, path->key, path->value);
    if (!value) return fail("no value " + args.path);
    std::printf("%s\n", printable(*value).c_str());
    return 0;
}

int runSet(const Arguments& args) {
    const auto path = parsePath(args.path, true);
    if (!path) return 1;
    // Path and value are both checked before the registry is opened, so bad input changes nothing.
    const auto value = valueFromArguments(args.type, args.values);
    if (!value) return 1;
    std::optional<ce::Device> device;
    auto* registry = openRegistry(device, args.dir);
    if (!registry) return 1;
    if (!registry->setValue(path->root, path->key, path->value, value->type, value->data)) {
        return fail("cannot write " + args.path);
    }
    return 0;
}

int runDelete(const Arguments& args) {
    // With --key the text is a key path, so its last part belongs to the key instead of naming a
    // value.
    const auto path = parsePath(args.path, !args.key);
    if (!path) return 1;
    std::optional<ce::Device> device;
    auto* registry = openRegistry(device, args.dir);
    if (!registry) return 1;
    const bool done = args.key ? registry->deleteKey(path->root, path->key)
                               : registry->deleteValue(path->root, path->key, path->value);
    return done ? 0 : fail("cannot delete " + args.path + " (missing, or a root key)");
}

int runList(const Arguments& args) {
    const auto path = parsePath(args.path, false);
    if (!path) return 1;
    std::optional<ce::Device> device;
    auto* registry = openRegistry(device, args.dir);
    if (!registry) return 1;
    const auto key = registry->openKey(path->root, path->key);
    // A key that cannot be opened and one whose contents cannot be listed both give "no key".
    const auto subkeys = key ? key->subkeys() : std::nullopt;
    const auto names = key ? key->valueNames() : std::nullopt;
    if (!subkeys || !names) return fail("no key " + args.path);
    // Subkeys come first, each followed by a backslash that tells them apart from values.
    for (const auto& name : *subkeys) std::printf("%s\\\n", ce::toUtf8(name).c_str());
    for (const auto& name : *names) {
        const auto value = key->getValue(name);
        if (!value) continue;  // deleted meanwhile
        // The name is JSON-quoted so that a name with spaces stays one field of "name type value".
        const std::string quoted =
            nlohmann::json(ce::toUtf8(name))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::printf("%s %s %s\n", quoted.c_str(), typeName(value->type).c_str(),
                    oneLine(*value).c_str());
    }
    return 0;
}

}  // namespace

void addRegCommand(CLI::App& app, int& exitCode) {
    auto* reg = app.add_subcommand("reg", "Read and change the device registry");
    reg->require_subcommand(1);
    auto args = std::make_shared<Arguments>();

    // Used only while this function runs, so capturing by reference is enough. The addresses it
    // passes point into the shared Arguments, which the callbacks keep alive.
    const auto common = [&](CLI::App* cmd, const char* pathHelp) {
        addDirAndArguments(*cmd, args->dir, {{"PATH", &args->path, pathHelp}});
    };

    auto* get = reg->add_subcommand("get", "Print a value (DWORD in decimal, strings as text)");
    common(get,
           "ROOT\\key\\value, ROOT one of HKEY_LOCAL_MACHINE (HKLM), HKEY_CURRENT_USER (HKCU), "
           "HKEY_CLASSES_ROOT (HKCR), HKEY_USERS (HKU)");
    get->callback([args, &exitCode] { exitCode = runGet(*args); });

    auto* set = reg->add_subcommand("set", "Write a value, creating its key path");
    // "reg set PATH TYPE VALUE" with CE_DEVICE: the optional VALUE let DIR take PATH.
    const auto typeFirst = [args] {
        static constexpr std::string_view kTypes[] = {"dword", "sz", "binary", "multi_sz"};
        // Runs after parsing. When PATH holds a type name, DIR was left out and each text sits one
        // slot too early. For example, "reg set HKLM\a\v dword 5" parses as dir "HKLM\a\v", path
        // "dword", type "5". This step turns it into path "HKLM\a\v", type "dword", values ["5"],
        // and clears dir.
        if (std::find(std::begin(kTypes), std::end(kTypes), args->path) == std::end(kTypes)) return;
        // An empty type means no VALUE was given, e.g. "HKLM\a\v multi_sz", so nothing is moved
        // into values.
        if (!args->type.empty()) args->values.insert(args->values.begin(), args->type);
        args->type = args->path;
        args->path = args->dir;
        args->dir.clear();
    };
    addDirAndArguments(*set, args->dir,
                       {{"PATH", &args->path, "ROOT\\key\\value"},
                        {"TYPE", &args->type, "dword, sz, binary or multi_sz"}},
                       typeFirst);
    // VALUE is optional and takes every remaining argument, so multi_sz can have any number of
    // strings and binary none.
    set->add_option("VALUE", args->values,
                    "dword: a number (0x for hex); sz: a text; binary: hex digits; "
                    "multi_sz: one text per argument");
    set->callback([args, &exitCode] { exitCode = runSet(*args); });

    auto* del =
        reg->add_subcommand("delete", "Delete a value, or with --key a key and its subkeys");
    common(del, "ROOT\\key\\value, or ROOT\\key with --key");
    // Only delete sets key; for the other subcommands it stays false.
    del->add_flag("--key", args->key, "Delete the key PATH with all its subkeys and values");
    del->callback([args, &exitCode] { exitCode = runDelete(*args); });

    auto* list = reg->add_subcommand("list", "List a key's subkeys (ending in \\) and values");
    common(list, "ROOT\\key");
    list->callback([args, &exitCode] { exitCode = runList(*args); });
}

}  // namespace orlavo::device
