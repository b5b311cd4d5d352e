#include "platform/files/library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/text.h"
#include "platform/files/module_path.h"
#include "tests/support/temp_device.h"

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

TEST_F(LibraryTest, MissingOrUnloadableFilesFailWithTheirCause) {
    device.write("Program Files/Demo/Broken.dll", "not a library");
    device.write("Program Files/Other/libc.so.6", "");
    const auto root = device.root();
    const struct {
        std::u16string path;
        ce::Errc cause;
    } cases[] = {
        {u"\\Program Files\\Demo\\Missing.dll", ce::Errc::NotFound},
        {u"\\Program Files\\Demo\\Broken.dll", ce::Errc::Damaged},
        {u"\\Program Files\\Demo", ce::Errc::Refused},
        {u"\\..\\..\\lib\\libc.so.6", ce::Errc::Refused},
        // A bare name is looked for in \Windows only, never among the host's libraries.
        {u"libc.so.6", ce::Errc::NotFound},
        {u"Demo\\Orlavo.dll", ce::Errc::Invalid},
    };
    for (const auto& c : cases) {
        const auto library = ce::Library::load(root, c.path);
        ASSERT_FALSE(library) << ce::toUtf8(c.path);
        EXPECT_EQ(library.code(), c.cause) << library.error().message();
    }
}

std::u16string ownPathOf(const ce::Library& library) {
    const auto ownPath = library.function<int(char16_t*, int)>("OrlavoTestModulePath");
    if (ownPath == nullptr) return u"no export";
    std::u16string buffer(260, u'\0');
    buffer.resize(static_cast<std::size_t>(ownPath(buffer.data(), 260)));
    return buffer;
}

// Loaded through a descriptor, the library still finds its real file, also when a second handle
// outlives the first (the copy is named after the first handle's descriptor) and when the path
// went through a folder link.
TEST_F(LibraryTest, ALibraryLoadedThroughItsDescriptorKnowsItsRealPath) {
    std::filesystem::create_directory_symlink("Demo", device.fs("Program Files/Link"));
    auto first = ce::Library::load(device.root(), u"\\Program Files\\Link\\Orlavo.dll");
    auto second = ce::Library::load(device.root(), u"\\Program Files\\Demo\\Orlavo.dll");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ownPathOf(*first), u"\\Program Files\\Demo\\Orlavo.dll");
    EXPECT_TRUE(first->unload());
    EXPECT_EQ(ownPathOf(*second), u"\\Program Files\\Demo\\Orlavo.dll");
    // A library loaded after the first handle is gone takes no stale name.
    device.install(DEVICE_FS_TESTLIB, "Program Files/Other/Orlavo.dll");
    auto other = ce::Library::load(device.root(), u"\\Program Files\\Other\\Orlavo.dll");
    ASSERT_TRUE(other);
    EXPECT_EQ(ownPathOf(*other), u"\\Program Files\\Other\\Orlavo.dll");
    EXPECT_EQ(ownPathOf(*second), u"\\Program Files\\Demo\\Orlavo.dll");
}

// Restores the working folder at the end of a test.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

// A host program may load the library by a path relative to its working folder; the library
// still finds its device path from its real file.
TEST_F(LibraryTest, ALibraryLoadedByARelativePathKnowsItsDevicePath) {
    const WorkingFolder inDevice(device.path());
    void* handle = dlopen("fs/Program Files/Demo/Orlavo.dll", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto ownPath =
        reinterpret_cast<int (*)(char16_t*, int)>(dlsym(handle, "OrlavoTestModulePath"));
    ASSERT_NE(ownPath, nullptr);
    std::u16string buffer(260, u'\0');
    buffer.resize(static_cast<std::size_t>(ownPath(buffer.data(), 260)));
    EXPECT_EQ(buffer, u"\\Program Files\\Demo\\Orlavo.dll");
    EXPECT_EQ(ce::modulePathOf(dlsym(handle, "OrlavoTestAnswer")),
              u"\\Program Files\\Demo\\Orlavo.dll");
    dlclose(handle);
}

}  // namespace
