// `list --json` prints its array record by record: the bytes must be those of the whole array
// printed at once, for any number of elements and whatever the elements hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/record_json.h"

namespace orlavo::cli {
namespace {

std::string printedWhole(const Json& array) {
    testing::internal::CaptureStdout();
    printJson(array);
    return testing::internal::GetCapturedStdout();
}

std::string printedByElement(const Json& array) {
    testing::internal::CaptureStdout();
    JsonArrayPrinter printer;
    for (const Json& element : array) printer.add(element);
    printer.finish();
    return testing::internal::GetCapturedStdout();
}

TEST(JsonArrayPrinter, PrintsTheBytesOfTheWholeArray) {
    ORVItem sms;
    sms.uid = 7;
    sms.smsText = u"two\nlines \"quoted\"";
    const std::vector<Json> arrays = {
        Json::array(),
        Json::array({recordJson(ORVItem{})}),
        Json::array({recordJson(ORVItem{}), recordJson(sms), Json::array({1, Json::array()}),
                     Json::object(), "text", nullptr}),
    };
    for (const Json& array : arrays) {
        SCOPED_TRACE(array.size());
        EXPECT_EQ(printedByElement(array), printedWhole(array));
    }
}

}  // namespace
}  // namespace orlavo::cli
