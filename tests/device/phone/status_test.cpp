// The phone of a new device and its summary, through the library and through `cedevice`.
#include <gtest/gtest.h>

#include "device/phone/phone_status.h"
#include "phone_fixture.h"
#include "platform/phone/contacts.h"
#include "platform/files/device_path.h"
#include "platform/phone/radio_interface.h"
#include "platform/base/text.h"
#include "tests/support/child_process.h"

namespace orlavo::test {
namespace {

using nlohmann::json;

class StatusTest : public ::testing::Test {
  protected:
    // Runs the cedevice program, whose path CEDEVICE supplies, with the device folder as working
    // directory.
    ProgramResult cedevice(std::vector<std::string> args) {
        args.insert(args.begin(), CEDEVICE);
        return runProgram(args, device.folder());
    }

    PhoneDevice device;
    // Declared after device, so the device exists before its path is taken.
    std::string dir = device.root().root().string();
};

TEST_F(StatusTest, ANewDeviceHasItsPhoneInPlace) {
    const auto status = device::phoneStatus(device.root());
    ASSERT_TRUE(status);
    // Values straight from a freshly created device, with no action taken before.
    EXPECT_EQ((*status)["radio"]["on"], true);
    EXPECT_EQ((*status)["radio"]["registered"], true);
    EXPECT_EQ((*status)["radio"]["status"], 1);
    EXPECT_EQ((*status)["sim"]["state"], "ready");
    EXPECT_EQ((*status)["gprs"]["attached"], true);
    EXPECT_EQ((*status)["bluetooth"]["mode"], "off");
    EXPECT_EQ((*status)["wifi"]["on"], false);
    EXPECT_EQ((*status)["sound"]["profile"], "normal");
    EXPECT_EQ((*status)["sound"]["volume"], 0x99999999u);
    EXPECT_EQ((*status)["callForwarding"], json::array());
    EXPECT_EQ((*status)["messages"]["outbox"], 0);
    // A new device comes with three contacts.
    EXPECT_EQ(ce::readContacts(device.root())->size(), 3u);
    for (const char16_t* file :
         {u"\\Windows\\OSSVCS.DLL", u"\\Windows\\tmail.exe", u"\\Windows\\peghelp.exe"}) {
        // Each system file must exist on the host at the path the device path maps to.
        const auto host = ce::toHostPath(device.root(), file);
        EXPECT_TRUE(host && std::filesystem::is_regular_file(*host)) << ce::toUtf8(file);
    }
    // Creating the device writes its state without logging, so the log stays empty.
    EXPECT_TRUE(device.log().empty()) << "setting up the phone is not an action";
}

TEST_F(StatusTest, CedeviceStatusShowsChangesAndPhoneSwitchesTheRadio) {
    {
        auto ril = ce::RilSession::initialize(device.root(), 1, nullptr, nullptr, 0, 0);
        ASSERT_TRUE(ril);
        // Only size, number and delay are set; everything else stays zero, and the summary still
        // shows the entry.
        ce::RILCALLFORWARDINGSETTINGS s{};
        s.size = sizeof s;
        const std::u16string number = u"+49170";
        std::copy(number.begin(), number.end(), s.address.address);
        s.delayTime = 20;
        ASSERT_GT(ril->addCallForwarding(ce::RIL_FWDREASON_NOREPLY, s), 0);
    }
    // Radio off through cedevice yields Status 0x11, as the minimum equipment state does through
    // the line.
    const auto off = cedevice({"phone", "radio", dir, "off"});
    ASSERT_EQ(off.exitCode, 0) << off.err;

    const auto asJson = cedevice({"status", dir, "--json"});
    ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
    const json status = json::parse(asJson.out);
    EXPECT_EQ(status["radio"]["on"], false);
    EXPECT_EQ(status["radio"]["status"], 0x11);
    EXPECT_EQ(status["callForwarding"][0]["number"], "+49170");
    EXPECT_EQ(status["callForwarding"][0]["delay"], 20);

    const auto text = cedevice({"status", dir});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // Each part is searched for in the text, so other lines or their order do not matter.
    for (const char* part :
         {"Radio: off", "SIM: ready", "Call forwarding: no reply to +49170 after 20 s",
          "GPRS: attached", "Bluetooth: off", "Wi-Fi: off", "Sound: normal", "Messages sent: 0"}) {
        EXPECT_NE(text.out.find(part), std::string::npos) << part << " in\n" << text.out;
    }
    // Both an unknown radio word and a folder without a device end with exit code 1.
    EXPECT_EQ(cedevice({"phone", "radio", dir, "sideways"}).exitCode, 1);  // bad input is refused
    EXPECT_EQ(cedevice({"status", (device.folder() / "none").string()}).exitCode, 1);
}

}  // namespace
}  // namespace orlavo::test
