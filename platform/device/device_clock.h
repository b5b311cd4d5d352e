// The device clock as a program reads it through its Device: the device's local time, made in one
// place (deviceLocalTime() of platform/store/clock.h) from UTC now and the device's clock offset
// in device.db, and the waits that belong to it.
//
// For tests the clock can be faked: the device's local time then stands still at the fake time,
// sleep() moves it on at once instead of waiting, and nothing reads the host's clock or device.db.
// A fake belongs to the one Device (its process sees it, no other process does).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/result.h"
#include "platform/base/time.h"

namespace ce {

class DeviceConnection;

class DeviceClock {
  public:
    explicit DeviceClock(DeviceConnection& connection) : connection_(connection) {}
    DeviceClock(const DeviceClock&) = delete;
    DeviceClock& operator=(const DeviceClock&) = delete;

    // The device's local time now: the fake while one is set, else the device's local time of
    // UTC now and the clock offset (0 when device.db cannot be read: a phone whose clock was
    // never set runs on host time).
    FileTime localNow();
    SystemTime localTime() { return fileTimeToSystemTime(localNow()); }

    // The clock offset stored in device.db (0 when it was never set); the cause when device.db
    // cannot be read.
    Result<std::int64_t> offset();

    // Sets the device's local time to newLocalNow for every process of the device, by storing its
    // offset in device.db. Leaves a fake as it is.
    Status set(FileTime newLocalNow);

    // Waits `pause`; with a fake, moves the fake time on by `pause` instead (then calls the sleep
    // hook).
    void sleep(std::chrono::milliseconds pause);

    // Tests: fixes the device's local time at `localNow` until clearFake().
    void setFake(FileTime localNow) { fake_ = localNow; }
    // Tests: called at every read of the fake time, before it is read (a test acts at the moment
    // the code reads the clock), and after every sleep on it (a test moves the clock as a user
    // would meanwhile). Kept until clearFake().
    void onFakeRead(std::function<void()> hook) { onRead_ = std::move(hook); }
    void onFakeSleep(std::function<void(std::chrono::milliseconds)> hook) {
        onSleep_ = std::move(hook);
    }
    void clearFake();
    bool faked() const { return fake_.has_value(); }

  private:
    DeviceConnection& connection_;
    std::optional<FileTime> fake_;
    std::function<void()> onRead_;
    std::function<void(std::chrono::milliseconds)> onSleep_;
};

}  // namespace ce
