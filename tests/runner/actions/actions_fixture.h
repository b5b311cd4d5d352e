// A runner's state on a new device with its phone, and a pause function that records every wait
// and sleeps only a tenth of it, so that the radio still gets to answer a poll.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "runner/action_pause.h"
#include "runner/actions.h"
#include "tests/device/phone/phone_fixture.h"

namespace orlavo::test {

class ActionsTest : public ::testing::Test {
  protected:
    ActionsTest() {
        state.device = &device.device();
        state.moduleFolder = u"\\Program Files\\Orlavo\\";
        state.enginePath = state.moduleFolder + u"Orlavo.dll";
        state.phonePresent = true;
    }

    // How many pauses of exactly this length were taken.
    int pausesOf(std::chrono::milliseconds length) const {
        return static_cast<int>(std::count(pauses.begin(), pauses.end(), length));
    }

    std::uint32_t hkcuDword(std::u16string_view key, std::u16string_view name,
                            std::uint32_t absent = 0xDEADBEEF) {
        return device.phone()
            .registry()
            .getDword(ce::RegRoot::CurrentUser, key, name)
            .value_or(absent);
    }

    PhoneDevice device;
    runner::RunnerState state;
    std::vector<std::chrono::milliseconds> pauses;
    runner::ScopedPauseFunction recordPauses{[this](std::chrono::milliseconds d) {
        pauses.push_back(d);
        std::this_thread::sleep_for(d / 10);
    }};
};

}  // namespace orlavo::test
