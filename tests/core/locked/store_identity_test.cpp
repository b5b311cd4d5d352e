// The store's place and the name of its file mutex, which every program must derive alike.
#include "core/store_identity.h"

#include <gtest/gtest.h>

#include "locked_test_support.h"
#include "platform/base/text.h"

namespace orlavo {
namespace {

TEST(StoreIdentity, FileMutexNameIsThePathInUpperCaseWithDollarsForBackslashes) {
    struct Case {
        std::u16string path;
        std::u16string name;
    };
    const Case cases[] = {
        {u"\\Program Files\\Orlavo\\storage.dat", u"$PROGRAM FILES$ORLAVO$STORAGE.DAT"},
        {u"\\Storage Card\\Orlavo 2\\storage.dat", u"$STORAGE CARD$ORLAVO 2$STORAGE.DAT"},
        {u"\\Programme\\\u00e9t\u00e9\\storage.dat", u"$PROGRAMME$\u00c9T\u00c9$STORAGE.DAT"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileMutexName(c.path), c.name) << ce::toUtf8(c.path);
}

TEST(StoreIdentity, TheStoreLiesBesideTheModuleOnTheDevice) {
    test::TempStoreDevice device;
    // Editor, runner and engine all lie in the same folder and so share one store and one mutex.
    for (const std::u16string module :
         {u"\\Program Files\\Orlavo\\OrlavoUtil.exe", u"\\Program Files\\Orlavo\\Orlavo.dll"}) {
        const auto store = StoreIdentity::beside(device.root(), module);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->devicePath(), u"\\Program Files\\Orlavo\\storage.dat");
        EXPECT_EQ(store->hostPath(),
                  device.path() / "fs" / "Program Files" / "Orlavo" / "storage.dat");
        EXPECT_EQ(store->mutexName(), u"$PROGRAM FILES$ORLAVO$STORAGE.DAT");
    }
    EXPECT_FALSE(StoreIdentity::beside(device.root(), u"OrlavoUtil.exe"));
    EXPECT_FALSE(StoreIdentity::at(device.root(), u"\\Program Files\\..\\..\\storage.dat"));
}

}  // namespace
}  // namespace orlavo
