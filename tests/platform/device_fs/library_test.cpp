#include "platform/library.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/module_path.h"
#include "temp_device.h"

using orlavo::test::TempDevice;

namespace {

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override { device.install(DEVICE_FS_TESTLIB, "Program Files/Demo/Orlavo.dll"); }
    TempDevice device;
};

TEST_F(LibraryTest, LoadsByDevicePathAndFindsExportsByName) {
    auto library = ce::Library::load(device.root(), u"\\program files\\demo\\ORLAVO.DLL");
    ASSERT_TRUE(library);
    ASSERT_TRUE(library->loaded());
    const auto answer = library->function<int()>("OrlavoTestAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->symbol("CalculateEvents"), nullptr);

    // The library knows its own device path, as the engine derives its identity from it.
    EXPECT_EQ(ce::modulePathOf(library->symbol("OrlavoTestAnswer")),
              u"\\Program Files\\Demo\\Orlavo.dll");
    const auto ownPath = library->function<int(char16_t*, int)>("OrlavoTestModulePath");
    ASSERT_NE(ownPath, nullptr);
    std::u16string buffer(260, u'\0');
    buffer.resize(static_cast<std::size_t>(ownPath(buffer.data(), 260)));
    EXPECT_EQ(buffer, u"\\Program Files\\Demo\\Orlavo.dll");

    EXPECT_TRUE(library->unload());
    EXPECT_FALSE(library->loaded());
    EXPECT_EQ(library->symbol("OrlavoTestAnswer"), nullptr);
    EXPECT_FALSE(library->unload());
}

TEST_F(LibraryTest, AMovedHandleKeepsTheLibraryLoaded) {
    auto library = ce::Library::load(device.root(), u"\\Program Files\\Demo\\Orlavo.dll");
    ASSERT_TRUE(library);
    ce::Library moved = std::move(*library);
    EXPECT_FALSE(library->loaded());
    ASSERT_TRUE(moved.loaded());
    EXPECT_EQ(moved.function<int()>("OrlavoTestAnswer")(), 42);
}

TEST_F(LibraryTest, MissingOrUnloadableFilesFail) {
    device.write("Program Files/Demo/Broken.dll", "not a library");
    device.write("Program Files/Other/libc.so.6", "");
    const auto root = device.root();
    EXPECT_FALSE(ce::Library::load(root, u"\\Program Files\\Demo\\Missing.dll"));
    EXPECT_FALSE(ce::Library::load(root, u"\\Program Files\\Demo\\Broken.dll"));
    EXPECT_FALSE(ce::Library::load(root, u"\\Program Files\\Demo"));
    EXPECT_FALSE(ce::Library::load(root, u"\\..\\..\\lib\\libc.so.6"));
    // A bare name is looked for in \Windows only, never among the host's libraries.
    EXPECT_FALSE(ce::Library::load(root, u"libc.so.6"));
}

}  // namespace
