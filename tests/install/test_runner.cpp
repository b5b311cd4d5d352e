// Stands in for the runner in the installation tests: appends its command line as one line to
// "runner-starts.txt" in its own folder and ends.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return 1;
    std::string line = argc > 1 ? argv[1] : "";
    line += '\n';
    const auto file = self.parent_path() / "runner-starts.txt";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    // One write: starts that overlap never mix their lines.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 1;
}
