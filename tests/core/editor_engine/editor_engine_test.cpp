// The editor binds the engine only with both of its exports.
#include "core/editor_engine.h"

#include <gtest/gtest.h>

#include "tests/support/temp_device.h"

namespace orlavo {
namespace {

// Every test puts a library at this device path, or leaves the path empty.
constexpr std::u16string_view kEnginePath = u"\\Program Files\\Orlavo\\Orlavo.dll";

TEST(EditorEngine, BindsALibraryWithBothExports) {
    test::TempDevice device;
    // The built engine library, installed at the path kEnginePath names.
    device.install(ENGINE_LIBRARY, "Program Files/Orlavo/Orlavo.dll");
    auto engine = EditorEngine::load(device.root(), kEnginePath);
    ASSERT_TRUE(engine.ok()) << engine.error().message();
}

TEST(EditorEngine, RefusesAMissingLibrary) {
    test::TempDevice device;
    // Only the folder exists, so the library itself is what load finds missing.
    device.makeFolder("fs/Program Files/Orlavo");
    auto engine = EditorEngine::load(device.root(), kEnginePath);
    ASSERT_FALSE(engine.ok());
    EXPECT_EQ(engine.code(), ce::Errc::NotFound);
}

TEST(EditorEngine, RefusesALibraryWithoutGetNextEventTime) {
    test::TempDevice device;
    // A library is present at the path, but the error's detail must name GetNextEventTime as the
    // export that is missing.
    device.install(ENGINE_STANDIN, "Program Files/Orlavo/Orlavo.dll");
    auto engine = EditorEngine::load(device.root(), kEnginePath);
    ASSERT_FALSE(engine.ok());
    EXPECT_NE(engine.error().detail.find("GetNextEventTime"), std::string::npos);
}

}  // namespace
}  // namespace orlavo
