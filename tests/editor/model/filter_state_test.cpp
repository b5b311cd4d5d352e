// The filter dialog's boxes and the view flags they edit.
#include "editor/model/filter_state.h"

#include <gtest/gtest.h>

#include <set>

#include "core/settings.h"

namespace orlavo::editor {
namespace {

TEST(FilterState, EachBoxEditsItsOwnFlagOnlyOnDone) {
    std::set<std::uint16_t> actions;
    for (std::size_t box = 0; box < kFilterBoxes.size(); ++box) {
        actions.insert(kFilterBoxes[box].actionType);
        ORVList::View view;
        FilterState state(view);
        EXPECT_TRUE(state.checked(box));
        state.setChecked(box, false);
        EXPECT_TRUE(view.showsAction(kFilterBoxes[box].actionType));  // nothing before Done
        const ORVList::View done = state.applied(view);
        EXPECT_FALSE(done.showsAction(kFilterBoxes[box].actionType)) << kFilterBoxes[box].id;
        for (const FilterBox& other : kFilterBoxes) {
            if (other.id != kFilterBoxes[box].id) {
                EXPECT_TRUE(done.showsAction(other.actionType));
            }
        }
        EXPECT_TRUE(done.showDisabled && done.showOutdated && done.ascending);
    }
    EXPECT_EQ(actions.size(), 9u);
    EXPECT_EQ(kFilterBoxes.front().id, 1023);
    EXPECT_EQ(kFilterBoxes.back().id, 1031);
}

TEST(FilterState, TheGprsFilterIsNotKeptAcrossAStart) {
    ORVList::View view;
    FilterState state(view);
    for (std::size_t box = 0; box < kFilterBoxes.size(); ++box) state.setChecked(box, false);
    const ORVList::View hidden = state.applied(view);
    // What the next start reads back from "Show": every stored filter off, GPRS off shown again.
    ORVList::View restarted;
    applyShowBits(showBits(hidden), restarted);
    EXPECT_TRUE(restarted.showGprsOff);
    for (const FilterBox& box : kFilterBoxes) {
        if (box.actionType != GPRS_OFF) {
            EXPECT_FALSE(restarted.showsAction(box.actionType));
        }
    }
    // Reopening shows the states the first Done stored.
    FilterState reopened(hidden);
    for (std::size_t box = 0; box < kFilterBoxes.size(); ++box) {
        EXPECT_FALSE(reopened.checked(box));
    }
}

}  // namespace
}  // namespace orlavo::editor
