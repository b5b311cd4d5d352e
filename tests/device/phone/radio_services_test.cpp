// The radio interface layer, the telephony line and the SIM of a new device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "phone_fixture.h"
#include "platform/phone/radio_interface.h"
#include "platform/phone/sim.h"
#include "platform/phone/telephony.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the result callback saw; the radio layer calls it on a thread of its own.
struct Answers {
    // Guards results, lastData and thread, which the radio thread writes while the test thread
    // reads them.
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::int32_t>> results;
    std::vector<std::uint8_t> lastData;
    std::thread::id thread;
    // Atomic so waitFor can poll it without the mutex; onResult raises it last, after the answer
    // is stored.
    std::atomic<int> count{0};

    // The callback is a plain function pointer that receives no pointer to the test, so it reaches
    // this one static object; the object outlives each test, hence the reset in SetUp.
    static Answers& instance() {
        static Answers answers;
        return answers;
    }
    void reset() {
        std::lock_guard lock(mutex);
        results.clear();
        lastData.clear();
        count = 0;
    }
    // True once at least n answers arrived within the limit; it only counts, so a test still locks
    // the mutex before reading results.
    bool waitFor(int n, std::chrono::milliseconds limit) {
        return eventually([&] { return count.load() >= n; }, limit);
    }
};

// Registered by every RadioTest session; param must equal the value the session was opened with,
// showing the layer passes it through untouched.
void onResult(std::uint32_t code, std::int32_t id, const void* data, std::uint32_t size,
              std::uint32_t param) {
    auto& a = Answers::instance();
    EXPECT_EQ(param, 0x55AA55AAu);
    std::lock_guard lock(a.mutex);
    a.results.emplace_back(code, id);
    // An answer of size zero leaves lastData empty, which tests use to tell a data-less answer
    // from the equipment state.
    a.lastData.assign(static_cast<const std::uint8_t*>(data),
                      static_cast<const std::uint8_t*>(data) + size);
    a.thread = std::this_thread::get_id();
    ++a.count;
}

class RadioTest : public ::testing::Test {
  protected:
    void SetUp() override { Answers::instance().reset(); }

    // Port 1 with every notification class; an empty optional means the layer refused the session.
    std::optional<ce::RilSession> session() {
        return ce::RilSession::initialize(device.root(), 1, onResult, nullptr, ce::RIL_NCLASS_ALL,
                                          0x55AA55AA);
    }

    // A voice forwarding request to the given number; both size fields come from sizeof, so the
    // recorded row can be checked against them.
    static ce::RILCALLFORWARDINGSETTINGS settings(std::u16string_view number, std::uint32_t delay) {
        // Value-initialised, so the address after the copied characters stays zero and ends the
        // number; fields never set, such as the numbering plan, read back as zero.
        ce::RILCALLFORWARDINGSETTINGS s{};
        s.size = sizeof s;
        s.paramMask = 0x17;
        s.status = 1;
        s.infoClasses = ce::RIL_INFOCLASS_VOICE;
        s.address.size = sizeof s.address;
        s.address.paramMask = 7;
        s.address.type = ce::RIL_ADDRTYPE_INTERNATIONAL;
        std::copy(number.begin(), number.end(), s.address.address);
        s.delayTime = delay;
        return s;
    }

    PhoneDevice device;
};

// The knob holds the wait in milliseconds before each answer; a positive id means the command was
// queued, and the same id comes back with its answer.
TEST_F(RadioTest, TheEquipmentStateIsAnsweredOnTheRadioThreadAfterTheDelay) {
    device.setKnob(ce::kRadioKnobs, u"Answer Delay", 300);
    auto ril = session();
    ASSERT_TRUE(ril);
    const auto sent = Clock::now();
    const std::int32_t id = ril->getEquipmentState();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Answers::instance().waitFor(1, 10s));
    // 10 ms of slack below the 300 ms knob for timer granularity.
    EXPECT_GE(Clock::now() - sent, 290ms);
    auto& a = Answers::instance();
    std::lock_guard lock(a.mutex);
    // The answer must come from the layer's own thread, not from inside getEquipmentState.
    EXPECT_NE(a.thread, std::this_thread::get_id());
    EXPECT_EQ(a.results.front(), std::make_pair(ce::RIL_RESULT_OK, id));
    // Exactly 20 bytes; the first sizeof state of them are read as the equipment state.
    ASSERT_EQ(a.lastData.size(), 20u);
    ce::RILEQUIPMENTSTATE state{};
    std::memcpy(&state, a.lastData.data(), sizeof state);
    EXPECT_EQ(state.equipmentState, ce::RIL_EQSTATE_FULL);
    EXPECT_EQ(state.radioSupport, 1u);
}

// An answer due in an hour: a close that waited for it would hold the test up until ctest ends
// it. One due soon: its time passes while the test watches.
TEST_F(RadioTest, ClosingASessionDropsAnswersNotYetDue) {
    auto& a = Answers::instance();
    // Each session is destroyed at the end of its iteration with its answer pending: first one due
    // in an hour, then one due in 300 ms.
    for (const std::uint32_t delayMs : {3'600'000u, 300u}) {
        device.setKnob(ce::kRadioKnobs, u"Answer Delay", delayMs);
        auto ril = session();
        ASSERT_TRUE(ril);
        ASSERT_GT(ril->getEquipmentState(), 0);
    }
    // Read right after both closes; a close that delivered its pending answer would already have
    // raised the count.
    EXPECT_EQ(a.count.load(), 0) << "closing delivered an answer instead of dropping it";

    // Asked after the sessions closed, this answer (without data, unlike the equipment state)
    // falls due after the one due soon would have: once it is here, that one is overdue.
    auto later = session();
    ASSERT_TRUE(later);
    // The knob still says 300 ms and this is asked later, so its answer falls due after the
    // dropped one would have.
    ASSERT_GT(later->setGprsAttached(false), 0);
    ASSERT_TRUE(a.waitFor(1, 30s));
    // Closed before locking so no further answer can arrive while results are checked.
    later.reset();
    std::lock_guard lock(a.mutex);
    // The GPRS answer carries no data; a late equipment state answer would add a second result and
    // 20 bytes.
    EXPECT_EQ(a.results.size(), 1u) << "a closed session's answer came too";
    EXPECT_TRUE(a.lastData.empty()) << "a closed session's answer came";
}

TEST_F(RadioTest, SessionsAreRefusedByTheKnobAndWithoutPhone) {
    device.setKnob(ce::kRadioKnobs, u"Refuse Session", 1);
    // Each session here is a temporary, closed again at the end of its statement.
    EXPECT_FALSE(session());
    device.setKnob(ce::kRadioKnobs, u"Refuse Session", 0);
    EXPECT_TRUE(session());
    // Port 2 is refused even with a valid callback.
    EXPECT_FALSE(ce::RilSession::initialize(device.root(), 2, onResult, nullptr, 0, 0))
        << "only port 1";
    // A Status of zero under System\State\Phone marks a device without phone, and sessions are
    // refused again.
    device.setKnob(u"System\\State\\Phone", u"Status", 0);
    EXPECT_FALSE(session());
}

TEST_F(RadioTest, ForwardingIsRecordedWithEveryFieldAndRemovedPerReason) {
    auto ril = session();
    ASSERT_TRUE(ril);
    ASSERT_GT(ril->addCallForwarding(ce::RIL_FWDREASON_NOREPLY, settings(u"+49170-1", 20)), 0);
    ASSERT_GT(ril->addCallForwarding(ce::RIL_FWDREASON_MOBILEBUSY, settings(u"+44", 0)), 0);
    auto rows = ce::readCallForwarding(device.root());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    // Rows are not kept in the order added: the no-reply entry, added first, is at index 1.
    const auto& noReply = (*rows)[1];
    EXPECT_EQ(noReply.reason, ce::RIL_FWDREASON_NOREPLY);
    // These are the sizeof values settings() stored, so each field is kept as sent.
    EXPECT_EQ(noReply.size, 1072u);
    EXPECT_EQ(noReply.paramMask, 0x17u);
    EXPECT_EQ(noReply.addressSize, 528u);
    EXPECT_EQ(noReply.addressParamMask, 7u);
    EXPECT_EQ(noReply.number, u"+49170-1");
    EXPECT_EQ(noReply.delay, 20u);

    ASSERT_GT(ril->removeCallForwarding(ce::RIL_FWDREASON_MOBILEBUSY, ce::RIL_INFOCLASS_VOICE), 0);
    rows = ce::readCallForwarding(device.root());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().reason, ce::RIL_FWDREASON_NOREPLY);

    // Two adds and one remove make three entries, oldest first.
    const auto log = device.log("call-forwarding");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].fields["action"], "add");
    EXPECT_EQ(log[0].fields["number"], "+49170-1");
    EXPECT_EQ(log[0].fields["numPlan"], 0);
    // A remove logs only its reason and classes, with no number or other settings.
    EXPECT_EQ(log[2].fields,
              (nlohmann::json{{"action", "remove"}, {"reason", 2}, {"infoClasses", 1}}));
}

TEST_F(RadioTest, CommandsFailAtOnceOrInTheirAnswerWithoutChangingAnything) {
    auto ril = session();
    ASSERT_TRUE(ril);
    // An unknown reason is refused before any id is handed out.
    EXPECT_LT(ril->removeCallForwarding(9, ce::RIL_INFOCLASS_VOICE), 0) << "unknown reason";
    // With this knob even valid commands are refused at once; it is cleared before the next step
    // so only the radio is to blame there.
    device.setKnob(ce::kRadioKnobs, u"Reject Commands", 1);
    EXPECT_LT(ril->addCallForwarding(ce::RIL_FWDREASON_UNCONDITIONAL, settings(u"1", 0)), 0);
    EXPECT_LT(ril->setGprsAttached(false), 0);
    device.setKnob(ce::kRadioKnobs, u"Reject Commands", 0);

    // Without the radio the network cannot take forwarding: accepted, then answered with an error.
    ASSERT_TRUE(device.phone().setRadioPower(false, {}));
    const std::int32_t id =
        ril->addCallForwarding(ce::RIL_FWDREASON_UNCONDITIONAL, settings(u"1", 0));
    ASSERT_GT(id, 0);
    // The failure arrives later, as an answer carrying the command's id with RIL_RESULT_ERROR.
    ASSERT_TRUE(Answers::instance().waitFor(1, 10s));
    {
        std::lock_guard lock(Answers::instance().mutex);
        EXPECT_EQ(Answers::instance().results.back(), std::make_pair(ce::RIL_RESULT_ERROR, id));
    }
    // None of the failed commands left a forwarding row or a log entry.
    EXPECT_TRUE(ce::readCallForwarding(device.root())->empty());
    EXPECT_TRUE(device.log("call-forwarding").empty());
    // The detach refused under the knob left GPRS attached, as a new device has it.
    EXPECT_EQ(device.phone().value(ce::kGprsAttached), 1) << "nothing detached";
}

TEST_F(RadioTest, GprsDetachIsLogged) {
    auto ril = session();
    ASSERT_TRUE(ril);
    ASSERT_GT(ril->setGprsAttached(false), 0);
    // Read without waiting for the answer: the detach is in effect once setGprsAttached returns.
    EXPECT_EQ(device.phone().value(ce::kGprsAttached), 0);
    const auto log = device.log("gprs");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["attached"], false);
}

class TelephonyTest : public ::testing::Test {
  protected:
    std::optional<ce::LineApp> app() {
        // Made anew by each call, so knobs set beforehand are in force.
        return ce::LineApp::initializeEx(device.root(), u"Test", 2, ce::kTelephonyApiVersion);
    }

    // The index of the cellular line found the way a program finds it.
    std::optional<std::uint32_t> cellular(const ce::LineApp& a) {
        std::optional<std::uint32_t> found;
        for (std::uint32_t i = 0; i < a.numDevices(); ++i) {
            std::uint32_t v = 0;
            // Lines that do not accept version 0x20000 are skipped, as a program would skip them.
            if (a.negotiateApiVersion(i, 0x20000, 0x20000, v) != 0) continue;
            // A first call with a default buffer returns only the fixed part and the size the
            // whole needs.
            ce::LineDevCaps probe;
            EXPECT_EQ(a.getDevCaps(i, v, 0, probe), 0);
            EXPECT_TRUE(probe.lineName.empty()) << "the fixed part holds no name";
            ce::LineDevCaps caps;
            // The second call, sized to neededSize, fills the variable part too, including the
            // name.
            caps.totalSize = probe.neededSize;
            EXPECT_EQ(a.getDevCaps(i, v, 0, caps), 0);
            // Were several lines so named, the last index would win.
            if (caps.lineName == u"Cellular Line") found = i;
        }
        return found;
    }

    std::optional<ce::Line> openCellular(const ce::LineApp& a) {
        const auto index = cellular(a);
        if (!index) return std::nullopt;
        std::int32_t error = 0;
        // Failure of the open shows to callers only as an empty optional.
        return a.open(*index, 0x20000, 0, ce::LINECALLPRIVILEGE_OWNER, 0x14, error);
    }

    std::uint32_t status() {
        return device.phone()
            .registry()
            .getDword(ce::RegRoot::LocalMachine, u"System\\State\\Phone", u"Status")
            .value_or(0xDEAD);
    }

    PhoneDevice device;
};

TEST_F(TelephonyTest, TheCellularLineSetsTheRadioAndItsStatusBit) {
    auto a = app();
    ASSERT_TRUE(a);
    // Three line devices, of which one is the cellular line.
    EXPECT_EQ(a->numDevices(), 3u);
    auto line = openCellular(*a);
    ASSERT_TRUE(line);
    std::uint32_t ext = 0;
    // The extension range 0x10000 to 0x10000 is accepted and returned unchanged.
    EXPECT_EQ(a->negotiateExtVersion(*cellular(*a), 0x20000, 0x10000, 0x10000, ext), 0);
    EXPECT_EQ(ext, 0x10000u);

    ASSERT_EQ(line->setEquipmentState(ce::LINEEQUIPSTATE_MINIMUM), 0);
    // Minimum equipment state turns the radio off and adds 0x10 to Status on top of 0x01; full
    // takes it away again.
    EXPECT_EQ(status(), 0x11u);
    EXPECT_FALSE(device.phone().radioOn());
    EXPECT_EQ(device.phone().value(ce::kRadioRegistered), 0) << "off the network";
    ASSERT_EQ(line->setEquipmentState(ce::LINEEQUIPSTATE_FULL), 0);
    EXPECT_EQ(status(), 0x01u);
    // Automatic mode with no operator; the radio is on again, so this registers.
    EXPECT_EQ(line->registerLine(ce::LINEREGMODE_AUTOMATIC, nullptr), 0);
    EXPECT_EQ(device.phone().value(ce::kRadioRegistered), 1);
    EXPECT_EQ(device.phone().value(ce::kTelephonySessions), 1);

    const auto log = device.log("radio");
    // One entry per call in order: minimum, full, then register, each with the fields it changed.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].fields["on"], false);
    EXPECT_EQ(log[0].fields["equipmentState"], 1);
    EXPECT_EQ(log[1].fields["equipmentState"], 5);
    EXPECT_EQ(log[2].fields["registered"], true);
}

TEST_F(TelephonyTest, KnobsTakeTheCellularLineOrItsEquipmentStateAway) {
    device.setKnob(ce::kTelephonyKnobs, u"No Cellular Line", 1);
    auto a = app();
    ASSERT_TRUE(a);
    // With the knob set the enumeration finds no line named Cellular Line.
    EXPECT_FALSE(cellular(*a));
    device.setKnob(ce::kTelephonyKnobs, u"No Cellular Line", 0);
    device.setKnob(ce::kTelephonyKnobs, u"Refuse Equipment State", 1);
    // The app is made again after the knob is cleared, so the cellular line can be found.
    a = app();
    auto line = openCellular(*a);
    ASSERT_TRUE(line);
    // Refused with a negative result and nothing changed: the radio stays on and no radio entry is
    // logged.
    EXPECT_LT(line->setEquipmentState(ce::LINEEQUIPSTATE_MINIMUM), 0);
    EXPECT_TRUE(device.phone().radioOn());
    EXPECT_TRUE(device.log("radio").empty());
}

TEST_F(TelephonyTest, TheSimAsksForItsPinAfterEachPowerUpAndCountsWrongOnes) {
    // PIN lock on, with the PIN stored as text under the SIM knobs.
    device.setKnob(ce::kSimKnobs, u"PIN Lock", 1);
    device.setKnobText(ce::kSimKnobs, u"PIN", u"2468");
    auto sim = ce::SimSession::initialize(device.root(), 0);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->getPhoneLockedState(), ce::SIM_LOCKEDSTATE_SIM_PIN);

    auto a = app();
    auto line = openCellular(*a);
    // The call succeeds; only the registration does not happen while the SIM is locked.
    ASSERT_EQ(line->registerLine(ce::LINEREGMODE_AUTOMATIC, nullptr), 0);
    EXPECT_EQ(device.phone().value(ce::kRadioRegistered), 0) << "a locked SIM cannot register";

    EXPECT_FALSE(sim->unlockPhone(u"1111", nullptr));
    // Each wrong PIN raises the counter; the right one clears it.
    EXPECT_EQ(device.phone().value(ce::kSimWrongPins), 1);
    EXPECT_TRUE(sim->unlockPhone(u"2468", nullptr));
    EXPECT_EQ(sim->getPhoneLockedState(), ce::SIM_LOCKEDSTATE_READY);
    EXPECT_EQ(device.phone().value(ce::kSimWrongPins), 0);
    EXPECT_FALSE(sim->unlockPhone(u"2468", nullptr)) << "a ready SIM takes no PIN";

    // Minimum then full is a power cycle, after which the SIM asks for its PIN again.
    ASSERT_EQ(line->setEquipmentState(ce::LINEEQUIPSTATE_MINIMUM), 0);
    ASSERT_EQ(line->setEquipmentState(ce::LINEEQUIPSTATE_FULL), 0);
    EXPECT_EQ(sim->getPhoneLockedState(), ce::SIM_LOCKEDSTATE_SIM_PIN);
    // A short PIN, the right PIN with a digit more, and an empty one: three wrong in a row.
    for (const char16_t* wrong : {u"1", u"24680", u""})
        EXPECT_FALSE(sim->unlockPhone(wrong, nullptr));
    EXPECT_EQ(sim->getPhoneLockedState(), ce::SIM_LOCKEDSTATE_SIM_PUK);
    EXPECT_FALSE(sim->unlockPhone(u"2468", nullptr)) << "blocked after three wrong PINs";

    // Every field of every entry, of any kind, is searched for the PIN's digits.
    for (const auto& e : device.log()) {
        EXPECT_EQ(e.fields.dump().find("2468"), std::string::npos) << "a PIN reached the log";
    }
    // Seven unlock attempts were made; five SIM entries are expected.
    EXPECT_EQ(device.log("sim").size(), 5u);
}

TEST_F(TelephonyTest, TheSimManagerCanBeUnreachable) {
    device.setKnob(ce::kSimKnobs, u"Not Answering", 1);
    // The knob makes the SIM session fail to start at all.
    EXPECT_FALSE(ce::SimSession::initialize(device.root(), 0));
}

}  // namespace
}  // namespace orlavo::test
