/*
 * Runs the orlavoctl binary as a child on a pseudo-terminal that is 50 rows high and `columns`
 * wide, and reads everything it writes there until its side closes. It then reaps the child and
 * turns each "\r\n" back into "\n". withoutColour strips every escape sequence that starts with
 * ESC [ and ends at the next 'm'.
 */
#include "terminal_run.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orlavo::test {

CtlResult runCtlOnTerminal(const std::vector<std::string>& args, unsigned short columns,
                           bool noColor) {
    std::vector<std::string> command = {ORLAVOCTL_PATH};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execv wants mutable char pointers; they point into `command`, which must outlive argv.
    for (auto& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);

    winsize size{};
    size.ws_row = 50;
    size.ws_col = columns;
    int master = -1;
    // forkpty makes the terminal the child's stdin, stdout and stderr, so both output streams
    // arrive in one stream here.
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return {};
    if (pid == 0) {
        if (noColor) {
            setenv("NO_COLOR", "1", 1);
        } else {
            unsetenv("NO_COLOR");
        }
        // With COLUMNS unset, the program cannot take its width from an inherited variable.
        unsetenv("COLUMNS");
        execv(argv[0], argv.data());
        // This line is reached only when execv fails.
        _exit(127);
    }
    CtlResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            result.out.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program has closed its side
        }
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string text;
    for (std::size_t i = 0; i < result.out.size(); ++i) {
        // Only a "\r" directly before "\n" is dropped, so "a\r\nb" becomes "a\nb" and a lone "\r"
        // stays.
        if (result.out[i] == '\r' && i + 1 < result.out.size() && result.out[i + 1] == '\n')
            continue;
        text += result.out[i];
    }
    result.out = std::move(text);
    return result;
}

std::string withoutColour(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            // For "\x1b[1;31mX" this skips "1;31" and the loop's step passes the 'm', leaving "X".
            // Without any 'm', the rest of the text is dropped.
            i += 2;
            while (i < text.size() && text[i] != 'm') ++i;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace orlavo::test
