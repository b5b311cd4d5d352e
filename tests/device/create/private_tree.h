// What of a device root other users could reach: every folder must be 0700, every program (an
// ELF file) 0700 and every other file 0600. Links and sockets are left out.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace orlavo::test {

inline bool isProgram(const std::filesystem::path& file) {
    char magic[4] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(magic, sizeof magic) && std::string(magic, 4) ==
                                               "\x7f"
                                               "ELF";
}

// "<path> <octal mode>" of each entry (the root included) whose mode is not the private one.
inline std::vector<std::string> notPrivate(const std::filesystem::path& root) {
    std::vector<std::string> wrong;
    const auto check = [&](const std::filesystem::path& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return;  // gone meanwhile
        mode_t expected = 0;
        if (S_ISDIR(st.st_mode)) {
            expected = 0700;
        } else if (S_ISREG(st.st_mode)) {
            expected = isProgram(path) ? 0700 : 0600;
        } else {
            return;
        }
        if ((st.st_mode & 07777) != expected) {
            std::ostringstream line;
            line << path.string() << " " << std::oct << (st.st_mode & 07777);
            wrong.push_back(line.str());
        }
    };
    check(root);
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
         it.increment(ec)) {
        check(it->path());
    }
    return wrong;
}

// Opens a root up as an older version or a careless user left it: folders and programs 0755,
// other files 0644.
inline void openUp(const std::filesystem::path& root) {
    const auto loosen = [](const std::filesystem::path& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
        const bool searchable = S_ISDIR(st.st_mode) || (st.st_mode & S_IXUSR) != 0;
        ::chmod(path.c_str(), searchable ? 0755 : 0644);
    };
    loosen(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        loosen(entry.path());
    }
}

}  // namespace orlavo::test
