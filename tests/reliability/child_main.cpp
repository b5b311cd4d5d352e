// reliability_child ROLE DEVICE [ARGS...]: see child_roles.h.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "child_roles.h"
#include "platform/base/text.h"
#include "shared_store.h"
#include "platform/device/device.h"

namespace orlavo::reliability {

// The line and its newline go out as one buffer, and the loop resumes after short writes. A write
// that returns zero or an error stops output without failing the role.
void say(const std::string& line) {
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;  // the test has gone; nobody reads any more
        done += static_cast<std::size_t>(n);
    }
}

int fail(const std::string& why) {
    say("failed " + why);
    return 1;
}

// Returns fractional milliseconds; the callers round or truncate it for their reports.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

namespace {

// strtol in base 10 without error checking: text with no leading digits gives 0, and any trailing
// characters are ignored.
long number(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// args[0] is the role and args[1] the device. The device is opened and its store identity read
// before any role is matched, so a bad device fails even with an unknown role. Each role is chosen
// by its name together with its exact argument count; any other combination ends in "unknown role
// or arguments".
int dispatch(const std::vector<std::string>& args) {
    if (args.size() < 2) return fail("usage: reliability_child ROLE DEVICE [ARGS...]");
    const std::string& role = args[0];
    const ce::DeviceRoot device(args[1]);
    auto opened = ce::Device::open(args[1]);
    if (!opened) return fail(opened.error().message());
    const auto identity = StoreIdentity::at(device, kStoreDevicePath);
    if (!identity) return fail("no store identity on " + args[1]);
    // One LockedStore with the children's timeout is shared by every role, so each of their waits
    // on the file mutex gives up after kChildLockTimeoutMs.
    const ChildContext context{device, LockedStore(*identity, *opened, kChildLockTimeoutMs)};
    // ms(i) is called only after the size check of its role, so the index is always within args.
    const auto ms = [&](std::size_t i) { return std::chrono::milliseconds(number(args.at(i))); };

    if (role == "saver" && args.size() == 4) {
        return runSaver(context, static_cast<int>(number(args[2])), ms(3));
    }
    if (role == "runner" && args.size() == 4) {
        return runRunner(context, static_cast<int>(number(args[2])), ms(3));
    }
    if (role == "engine-loader" && args.size() == 3) return runEngineLoader(context, ms(2));
    if (role == "calculator" && args.size() == 3) return runCalculator(context, ms(2));
    if (role == "calc-loop" && args.size() == 2) return runCalcLoop(context);
    if (role == "engine" && args.size() == 2) return runEngine(context);
    if (role == "generations" && args.size() == 2) return runGenerations(context);
    if (role == "hold" && args.size() == 3) return runHold(context, ce::toUtf16(args[2]));
    if (role == "load" && args.size() == 2) return runLoad(context);
    if (role == "editor" && args.size() == 2) return runEditor(context);
    if (role == "editor-saver" && args.size() == 3) return runEditorSaver(context, ms(2));
    if (role == "write-backs" && args.size() == 4) {
        return runWriteBacks(context, static_cast<std::uint32_t>(number(args[2])),
                             static_cast<std::uint32_t>(number(args[3])));
    }
    return fail("unknown role or arguments: " + role);
}

}  // namespace

}  // namespace orlavo::reliability

int main(int argc, char** argv) {
    // A test that is killed (a ctest time-out) takes its children with it.
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        // argv + 1 drops the program name, leaving the role first as dispatch expects.
        return orlavo::reliability::dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // Any std::exception that escapes a role becomes a "failed exception: ..." line and exit
        // code 1, the same form as every other failure.
        return orlavo::reliability::fail(std::string("exception: ") + e.what());
    }
}
