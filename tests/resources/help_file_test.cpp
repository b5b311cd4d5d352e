// The help file the package places in "\Windows": the language file names it, and it holds every
// anchor the editor opens it at and every anchor its own links lead to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/string_table.h"
#include "platform/base/text.h"

namespace {

// The resource directory comes from the ORLAVO_RESOURCES_DIR macro, and every file here is read
// relative to it.
const std::filesystem::path kResources(ORLAVO_RESOURCES_DIR);

// Reads the file's bytes unchanged. A file that cannot be opened yields an empty string, which the
// caller rejects with ASSERT_FALSE.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the name of each double-quoted <a name="..."> tag. The set drops repeats, so the count of
// 1 checked below tests presence only.
std::set<std::string> anchorsOf(const std::string& html) {
    std::set<std::string> names;
    const std::regex anchor("<a name=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), anchor);
             it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

// Each language section must name a file that exists as a regular file in the resource directory.
TEST(HelpFileTest, EveryLanguageNamesTheShippedHelpFile) {
    for (const char16_t* language : {u"English", u"German"}) {
        orlavo::StringTable table;
        ASSERT_TRUE(table.loadFromFile(kResources / "local.dat", std::u16string(language)));
        const std::string name = ce::toUtf8(table.helpFileName());
        EXPECT_TRUE(std::filesystem::is_regular_file(kResources / name)) << name;
    }
}

// Every in-page href="#..." link must match a collected anchor, as must the five anchors the
// editor opens.
TEST(HelpFileTest, HoldsTheEditorsAnchorsAndEveryLinkLeadsSomewhere) {
    const std::string html = readAll(kResources / "Orlavo.htm");
    ASSERT_FALSE(html.empty());
    const auto anchors = anchorsOf(html);
    for (const char* wanted :
         {"Main_Contents", "_Event_Edit_Dialog", "_Schedule", "_General_Options", "_SMS_Options"}) {
        EXPECT_EQ(anchors.count(wanted), 1u) << wanted;
    }
    const std::regex link("href=\"#([^\"]+)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link);
             it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(anchors.count((*it)[1]), 1u) << "a link to #" << (*it)[1];
    }
}

}  // namespace
