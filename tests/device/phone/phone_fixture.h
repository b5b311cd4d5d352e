// A new device with its phone, made as `cedevice create` makes it, in a temporary folder removed
// at the end of the test; with readers of its log and setters of the phone's knobs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/create/create_device.h"
#include "platform/device/device.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"
#include "platform/phone/phone_state.h"
#include "platform/store/registry.h"
#include "tests/support/open_device.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

class PhoneDevice {
  public:
    PhoneDevice() {
        std::string error;
        if (!device::createDevice(folder() / "dev", error)) ADD_FAILURE() << error;
    }

    const std::filesystem::path& folder() const { return folder_.path(); }
    ce::DeviceRoot root() const { return ce::DeviceRoot(folder() / "dev"); }
    // The device as a tool opens it; opened on first use.
    ce::Device& device() const {
        if (!device_) device_.emplace(openDevice(root().root()));
        return *device_;
    }

    ce::PhoneState phone() const {
        auto phone = ce::PhoneState::open(root());
        if (!phone) ADD_FAILURE() << "cannot open the phone";
        return std::move(*phone);
    }

    void setKnob(std::u16string_view facility, std::u16string_view name, std::uint32_t value) {
        ASSERT_TRUE(phone().registry().setDword(ce::RegRoot::LocalMachine, facility, name, value));
    }
    void setKnobText(std::u16string_view facility, std::u16string_view name,
                     std::u16string_view value) {
        ASSERT_TRUE(phone().registry().setString(ce::RegRoot::LocalMachine, facility, name, value));
    }

    // The log entries of one kind (all entries for an empty kind), oldest first.
    std::vector<ce::LogEntry> log(std::string_view kind = {}) const {
        auto db = ce::DeviceDb::open(root());
        auto entries = db ? ce::readLog(*db) : std::nullopt;
        if (!entries) ADD_FAILURE() << "cannot read the log";
        std::vector<ce::LogEntry> result;
        for (auto& e : entries.value_or(std::vector<ce::LogEntry>{})) {
            if (kind.empty() || e.kind == kind) result.push_back(std::move(e));
        }
        return result;
    }

    // The kinds of the log in order, for tests of what happened in which order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> result;
        for (const auto& e : log()) result.push_back(e.kind);
        return result;
    }

  private:
    TempFolder folder_{"orlavo-phone"};
    mutable std::optional<ce::Device> device_;
};

}  // namespace orlavo::test
