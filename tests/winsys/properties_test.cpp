// Named window properties: the subclassing engine keeps all its bookkeeping in them.

#include <gtest/gtest.h>

#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::TempFolder;

namespace {

// Checks the store of named integers kept for each window: set, read, replace and remove, with
// names compared without regard to case. A missing property, like one on a window that is gone,
// reads as 0, while a refused write returns false. The tests call the system directly, so no
// current system is set.
struct PropertiesTest : ::testing::Test {
    TempFolder folder;
    WindowSystem ws{folder.path()};
    // Initialised after ws, in member order, because it needs the system to create the window.
    HWND h = ws.createWindow("Owner");
};

TEST_F(PropertiesTest, SetGetRemove) {
    struct Case {
        std::string name;
        std::intptr_t value;
    };
    // The names share the handle's digits, to show that similar names stay apart, and the values
    // run up to INTPTR_MAX because addresses must fit unshortened.
    const Case cases[] = {
        {"C" + std::to_string(h), 3},                                      // window count
        {std::to_string(h) + "#1029C", 2},                                 // message count
        {std::to_string(h) + "#1029#1", INTPTR_MAX},                       // a client address
        {std::to_string(h), std::intptr_t(&WindowSystem::defWindowProc)},  // previous procedure
        {"negative", -42},
        {"zero", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ws.setProp(h, c.name, c.value));
        EXPECT_EQ(ws.getProp(h, c.name), c.value);
    }
    // A second loop, so that all six properties exist together before the first is removed; each
    // must still give its own value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ws.removeProp(h, c.name), c.value);
        EXPECT_EQ(ws.getProp(h, c.name), 0);
        EXPECT_EQ(ws.removeProp(h, c.name), 0);
    }
}

TEST_F(PropertiesTest, MissingReadsZeroAndWritesReplace) {
    // A stored 0 reads the same, so getProp cannot tell whether a property exists.
    EXPECT_EQ(ws.getProp(h, "never"), 0);
    ws.setProp(h, "p", 1);
    ws.setProp(h, "p", 2);
    EXPECT_EQ(ws.getProp(h, "p"), 2);
}

TEST_F(PropertiesTest, NamesIgnoreCaseAsAtomsDo) {
    ws.setProp(h, "Prev", 5);
    EXPECT_EQ(ws.getProp(h, "PREV"), 5);
    // Another spelling replaces the value and does not add a second property.
    ws.setProp(h, "prev", 6);
    EXPECT_EQ(ws.getProp(h, "Prev"), 6);
    EXPECT_EQ(ws.removeProp(h, "pReV"), 6);
}

TEST_F(PropertiesTest, BelongToOneWindowAndDieWithIt) {
    HWND other = ws.createWindow("Other");
    ws.setProp(h, "p", 7);
    EXPECT_EQ(ws.getProp(other, "p"), 0);
    ws.destroyWindow(h);
    EXPECT_EQ(ws.getProp(h, "p"), 0);
    // A destroyed window's handle takes no new properties, so nothing can be left behind under it.
    EXPECT_FALSE(ws.setProp(h, "p", 1));
    EXPECT_EQ(ws.removeProp(h, "p"), 0);
}

TEST_F(PropertiesTest, RefusedWithoutAWindowOrAName) {
    EXPECT_FALSE(ws.setProp(0, "p", 1));
    EXPECT_FALSE(ws.setProp(123456, "p", 1));
    EXPECT_FALSE(ws.setProp(h, "", 1));
}

}  // namespace
