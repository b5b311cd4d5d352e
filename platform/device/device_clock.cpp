/*
 * Serves the device clock's reads, changes and waits. Real reads call settingOf on every call,
 * with no cache, so a zone or offset that another process stores in device.db shows at the next
 * read. Faked reads go through readFake, and sleep only advances the fake.
 */
#include "platform/device/device_clock.h"

#include <thread>

#include "platform/device/device_connection.h"
#include "platform/store/clock.h"

namespace ce {

namespace {

// The zone and offset; when device.db cannot be read, the host's zone without an offset, as a
// phone whose clock was never set runs on host time.
ClockSetting settingOf(DeviceConnection& connection) {
    auto db = connection.db();
    std::optional<ClockSetting> setting;
    if (db) setting = clockSetting(**db);
    if (setting) return *setting;
    auto host = TimeZone::load(hostZoneName());
    return ClockSetting{0, host ? *host : TimeZone::utc()};
}

}  // namespace

FileTime DeviceClock::readFake() {
    if (onRead_) {
        // The hook is copied before it runs, so a hook that replaces or clears its own
        // std::function does not destroy the one being executed.
        const auto hook = onRead_;
        hook();
    }
    return *fake_;
}

FileTime DeviceClock::localNow() {
    if (fake_) return readFake();
    const ClockSetting setting = settingOf(connection_);
    return deviceLocalTime(utcNow(), setting.offset, setting.zone);
}

FileTime DeviceClock::instantNow() {
    if (fake_) return zone().firstInstant(readFake());
    const ClockSetting setting = settingOf(connection_);
    // The int64 offset is cast to unsigned. A negative offset then wraps, and the unsigned sum
    // still subtracts it, modulo 2^64.
    return utcNow() + static_cast<FileTime>(setting.offset);
}

FileTime DeviceClock::passedLocalNow() {
    if (fake_) return readFake();
    const ClockSetting setting = settingOf(connection_);
    return setting.zone.passedLocal(utcNow() + static_cast<FileTime>(setting.offset));
}

FileTime DeviceClock::instantOf(FileTime local) {
    return zone().firstInstant(local);
}

TimeZone DeviceClock::zone() {
    if (fake_) return fakeZone_.value_or(TimeZone::utc());
    return settingOf(connection_).zone;
}

Result<std::int64_t> DeviceClock::offset() {
    auto db = connection_.db();
    if (!db) return db.error();
    const auto offset = clockOffset(**db);
    if (!offset) return Error::of(Errc::Io, "the device clock", (*db)->lastError());
    return *offset;
}

Status DeviceClock::set(FileTime newLocalNow) {
    auto db = connection_.db();
    if (!db) return db.error();
    const auto setting = clockSetting(**db);
    // The zone must be readable too, since the offset for the new local time is worked out from it
    // and from UTC now.
    if (!setting || !setClockOffset(**db, clockOffsetFor(newLocalNow, utcNow(), setting->zone))) {
        return Error::of(Errc::Io, "the device clock", (*db)->lastError());
    }
    return {};
}

Status DeviceClock::setZone(std::string_view name) {
    // The name is resolved before device.db is opened, so an unknown name fails without touching
    // the database.
    auto zone = TimeZone::load(name);
    if (!zone) return zone.error();
    auto db = connection_.db();
    if (!db) return db.error();
    if (!setClockZone(**db, *zone)) {
        return Error::of(Errc::Io, "the device's time zone", (*db)->lastError());
    }
    return {};
}

void DeviceClock::sleep(std::chrono::milliseconds pause) {
    if (!fake_) {
        std::this_thread::sleep_for(pause);
        return;
    }
    *fake_ += static_cast<FileTime>(pause.count()) * (kTicksPerSecond / 1000);
    if (onSleep_) {
        const auto hook = onSleep_;
        hook(pause);
    }
}

void DeviceClock::clearFake() {
    fake_.reset();
    fakeZone_.reset();
    onRead_ = nullptr;
    onSleep_ = nullptr;
}

}  // namespace ce
