/*
 * Checks how loadLanguageTable picks the text section for the device's language from a language
 * file in the program folder. The fixture sets up a default locale and writes a UTF-16LE file with
 * a "[Default]" and a "[German]" section. Each test then sets or deletes the registry's language
 * value and loads into a StringTable. The tests cover the chosen section, the fallback to
 * "[Default]", a missing or escaping folder, and a FIFO in place of the file.
 */
#include "core/language_load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device_fixture.h"
#include "platform/store/locale.h"
#include "tests/support/fifo_release.h"

namespace orlavo {
namespace {

namespace fs = std::filesystem;

class LanguageLoadTest : public test::DeviceTest {
  protected:
    void SetUp() override {
        test::DeviceTest::SetUp();
        ASSERT_TRUE(ce::writeDefaultLocale(reg()));
        // The file opens with a byte order mark and uses CRLF line ends. "[German]" has no
        // MENU_NEW, so the German test can show that keys missing from the chosen section are not
        // taken from "[Default]".
        writeLanguageFile(
            u"\uFEFF[Default]\r\nAPP_NAME, Orlavo\r\nMENU_NEW, New\r\n"
            u"[German]\r\nAPP_NAME, Orlavo DE\r\n");
    }

    // Each char16_t becomes two bytes, low byte first (u'A', 0x0041, is written as 0x41 0x00).
    // Binary mode keeps the "\r\n" pairs exactly as given.
    void writeLanguageFile(std::u16string_view text) {
        const fs::path file = root.fsDir() / "Program Files/X/local.dat";
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        for (const char16_t c : text)
            out << static_cast<char>(c & 0xFF) << static_cast<char>(c >> 8);
    }

    void setLanguage(std::u16string_view name) {
        ASSERT_TRUE(
            reg().setString(ce::RegRoot::LocalMachine, ce::kLocaleKey, ce::kLanguageValue, name));
    }

    // Device-side form of the host folder "Program Files/X" below fsDir(): backslash separators
    // with a trailing backslash.
    static constexpr std::u16string_view kFolder = u"\\Program Files\\X\\";
};

TEST_F(LanguageLoadTest, TakesTheSectionOfTheDevicesLanguage) {
    setLanguage(u"German");
    StringTable table;
    ASSERT_TRUE(loadLanguageTable(table, root, reg(), kFolder));
    EXPECT_EQ(table.appName(), u"Orlavo DE");
    // MENU_NEW exists only in "[Default]", so the German table reports kUndefinedText for it.
    EXPECT_EQ(table.lookup(u"MENU_NEW"), kUndefinedText);
}

TEST_F(LanguageLoadTest, UnknownLanguageUsesTheDefaultSection) {
    setLanguage(u"French");
    StringTable table;
    ASSERT_TRUE(loadLanguageTable(table, root, reg(), kFolder));
    EXPECT_EQ(table.appName(), u"Orlavo");

    // A locale that cannot tell the language asks for "[Default]" as well.
    ASSERT_TRUE(reg().deleteValue(ce::RegRoot::LocalMachine, ce::kLocaleKey, ce::kLanguageValue));
    ASSERT_TRUE(loadLanguageTable(table, root, reg(), kFolder));
    // The lower-case key still finds "New", so lookups must match keys without regard to case.
    EXPECT_EQ(table.lookup(u"menu_new"), u"New");
}

TEST_F(LanguageLoadTest, MissingFileFailsWithAnEmptyTable) {
    StringTable table;
    ASSERT_TRUE(loadLanguageTable(table, root, reg(), kFolder));
    // This load goes into the table that the first call filled, so a failed load must also clear
    // what the table held.
    EXPECT_FALSE(loadLanguageTable(table, root, reg(), u"\\Program Files\\Y\\"));
    EXPECT_TRUE(table.entries().empty());
    // A folder that climbs above the device root is refused like a missing one.
    EXPECT_FALSE(loadLanguageTable(table, root, reg(), u"\\..\\"));
}

// A FIFO in place of the language file would keep the program waiting in open() for a writer
// for good; it is refused at once like a missing file.
TEST_F(LanguageLoadTest, AFifoInPlaceOfTheFileFailsAtOnce) {
    StringTable table;
    ASSERT_TRUE(loadLanguageTable(table, root, reg(), kFolder));
    const fs::path file = root.fsDir() / "Program Files/X/local.dat";
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // loaded starts true, so only a load that really returns false passes the check below.
    bool loaded = true;
    EXPECT_TRUE(test::returnsWithoutFifoPeer(
        file, [&] { loaded = loadLanguageTable(table, root, reg(), kFolder); }));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(table.entries().empty());
}

}  // namespace
}  // namespace orlavo
