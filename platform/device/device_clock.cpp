#include "platform/device/device_clock.h"

#include <thread>

#include "platform/device/device_connection.h"
#include "platform/store/clock.h"

namespace ce {

FileTime DeviceClock::localNow() {
    if (fake_) {
        if (onRead_) {
            const auto hook = onRead_;
            hook();
        }
        return *fake_;
    }
    const FileTime utc = utcNow();
    return deviceLocalTime(utc, offset().toOptional().value_or(0));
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
    if (!setClockOffset(**db, clockOffsetFor(newLocalNow, utcNow()))) {
        return Error::of(Errc::Io, "the device clock", (*db)->lastError());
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
    onRead_ = nullptr;
    onSleep_ = nullptr;
}

}  // namespace ce
