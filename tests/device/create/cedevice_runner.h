// Runs the built cedevice tool inside a test's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

class CedeviceTest : public ::testing::Test {
  protected:
    // `environment` as for runProgram: "NAME=value" sets, "NAME" removes.
    ProgramResult cedevice(std::vector<std::string> args,
                           const std::vector<std::string>& environment = {"CE_DEVICE"}) {
        args.insert(args.begin(), CEDEVICE);
        return runProgram(args, folder.path(), environment);
    }

    // A device made by the tool, at <folder>/dev.
    void createDevice() {
        const auto result = cedevice({"create", device.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    TempFolder folder;
    std::filesystem::path device = folder.path() / "dev";
};

// One line on stderr, said by the tool.
inline bool isOneErrorLine(const std::string& err) {
    return err.rfind("cedevice: ", 0) == 0 && err.find('\n') == err.size() - 1;
}

}  // namespace orlavo::test
