/*
 * Gives the locked-store tests a throw-away device root that holds the store's folder, a store on
 * it with three sample events, and child processes that run locked_store_child against it.
 * TempStoreDevice derives the store's identity from its root and a fixed device path, opens one
 * Device on first use with its clock set to the conversion time, and builds each LockedStore over
 * that Device.
 */
#include "locked_test_support.h"

#include <gtest/gtest.h>

#include "core/orv_list.h"
#include "platform/base/text.h"
#include "tests/support/open_device.h"

namespace orlavo::test {

TempStoreDevice::TempStoreDevice() {
    // The folder of kStoreDevicePath under the root's fs tree, where the store file lies.
    temp_.makeFolder("fs/Program Files/Orlavo");
    temp_.makeFolder(".ipc");
}

StoreIdentity TempStoreDevice::identity() const {
    return StoreIdentity::at(root(), ce::toUtf16(kStoreDevicePath)).value();
}

ce::Device& TempStoreDevice::device() const {
    // Opened on first use and kept, so every store() of this object shares one Device and its fake
    // clock.
    if (!device_) {
        device_.emplace(openDevice(path()));
        device_->clock().setFake(kConversionTime);
    }
    return *device_;
}

LockedStore TempStoreDevice::store(std::uint32_t lockTimeoutMs) const {
    return LockedStore(identity(), device(), lockTimeoutMs);
}

std::vector<std::string> TempStoreDevice::strayFiles() const {
    std::vector<std::string> names;
    // Every name in the store's folder other than the store file itself counts as stray.
    for (const auto& entry : std::filesystem::directory_iterator(storeFile().parent_path())) {
        if (entry.path().filename() != "storage.dat") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

void saveSampleStore(const TempStoreDevice& device) {
    ORVList list;
    auto monthly = std::make_unique<ORVItem>();
    monthly->occurrenceType = kMonthly;
    monthly->eventTime = kConversionTime;
    monthly->monthlyDay = -3;
    monthly->actionType = SEND_SMS;
    monthly->phone = u"+4917012345;\"Ann\" <+4917099>";
    monthly->smsText = u"monthly text";
    auto weekly = std::make_unique<ORVItem>();
    weekly->occurrenceType = kWeekly;
    weekly->eventTime = kConversionTime;
    weekly->weekDays = 0x15;
    weekly->repeatWeeks = 3;
    weekly->startDate = kConversionTime - 7 * ce::kTicksPerDay;
    weekly->actionType = CALL_FORWARD;
    weekly->cfReason = kForwardNoReply;
    weekly->phone = u"+4930123";
    auto once = std::make_unique<ORVItem>();
    once->eventTime = kConversionTime + ce::kTicksPerDay;
    once->actionType = RUN_PROGRAM;
    once->program = u"\\Windows\\calc.exe";
    once->parameters = u"/x";
    // Run state 0, the cleared state, so a write-back test can check with holdsRunState(..., 0)
    // before its first write.
    for (auto* record : {monthly.get(), weekly.get(), once.get()}) setRunState(*record, 0, 0);
    ASSERT_NE(list.append(std::move(monthly)), nullptr);
    ASSERT_NE(list.append(std::move(weekly)), nullptr);
    ASSERT_NE(list.append(std::move(once)), nullptr);
    ASSERT_TRUE(device.store().lockedSave(list));
}

StoreChild::StoreChild(const TempStoreDevice& device, const std::vector<std::string>& args)
    : process_([&] {
          // This matches the child's argument order: ROOT, STORE_DEVICE_PATH, then the command and
          // its arguments.
          std::vector<std::string> all = {LOCKED_STORE_CHILD, device.path().string(),
                                          kStoreDevicePath};
          all.insert(all.end(), args.begin(), args.end());
          return all;
      }()) {}

}  // namespace orlavo::test
