// The device clock as a program reads it through its Device: the device's zone applied to UTC now
// plus the device's clock offset (both in device.db, see platform/store/clock.h), the instants
// that local times stand for in that zone, and the waits that belong to the clock.
//
// For tests the clock can be faked: the device's local time then stands still at the fake time (in
// the fake zone, UTC unless set), sleep() moves it on at once instead of waiting, and nothing reads
// the host's clock or device.db. A fake belongs to the one Device (its process sees it, no other
// process does).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/time.h"
#include "platform/store/time_zone.h"

namespace ce {

class DeviceConnection;

class DeviceClock {
  public:
    explicit DeviceClock(DeviceConnection& connection) : connection_(connection) {}
    DeviceClock(const DeviceClock&) = delete;
    DeviceClock& operator=(const DeviceClock&) = delete;

    // The device's local time now: the fake while one is set, else the device's zone applied to
    // UTC now plus the clock offset (host time when device.db cannot be read).
    FileTime localNow();
    SystemTime localTime() { return fileTimeToSystemTime(localNow()); }

    // The device's instant now: UTC now plus the clock offset (with a fake, the first instant of
    // the fake local time).
    FileTime instantNow();
    // The latest local time that has come: localNow() except in the second pass of a repeated
    // hour, where every local time of that hour has come already. Occurrences after it are ahead.
    FileTime passedLocalNow();
    // The instant at which the local time `local` comes in the device's zone (see TimeZone).
    FileTime instantOf(FileTime local);

    // The device's zone (the fake zone while a fake is set; the host's when device.db cannot be
    // read).
    TimeZone zone();

    // The clock offset stored in device.db; the cause when device.db cannot be read.
    Result<std::int64_t> offset();

    // Sets the device's local time to newLocalNow for every process of the device, by storing its
    // offset in device.db. Leaves a fake as it is.
    Status set(FileTime newLocalNow);
    // Sets the device's zone by its IANA name; the clock's instant stays, its local time follows
    // the zone. NotFound for a name that is no zone.
    Status setZone(std::string_view name);

    // Waits `pause`; with a fake, moves the fake time on by `pause` instead (then calls the sleep
    // hook).
    void sleep(std::chrono::milliseconds pause);

    // Tests: fixes the device's local time at `localNow` until clearFake().
    void setFake(FileTime localNow) { fake_ = localNow; }
    // Tests: the zone of the fake time (UTC unless set), kept until clearFake().
    void setFakeZone(TimeZone zone) { fakeZone_ = std::move(zone); }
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
    // The fake local time after its read hook.
    FileTime readFake();

    DeviceConnection& connection_;
    std::optional<FileTime> fake_;
    std::optional<TimeZone> fakeZone_;
    std::function<void()> onRead_;
    std::function<void(std::chrono::milliseconds)> onSleep_;
};

}  // namespace ce
