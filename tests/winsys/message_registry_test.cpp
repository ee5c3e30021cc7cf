// Registered window messages: one number per name, shared through the runtime folder.

#include "platform/winsys/message_registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using korvel::winsys::detail::MessageRegistry;
using winsys_test::TempFolder;

namespace {

// Checks how message names become numbers: a name's number is 0xC000 plus the index of its line in
// the folder's "messages" file, and case does not matter. Names that cannot be stored, a full
// range and an unusable folder give 0. Some tests write the file first and then open a registry on
// it; others let two registries add to one file in turn.
TEST(MessageRegistry, SameNameSameNumberInRange) {
    TempFolder folder;
    WindowSystem ws(folder.path());
    UINT taskbar = ws.registerWindowMessage("TaskbarCreated");
    UINT other = ws.registerWindowMessage("WM_KORVEL_OTHER");
    EXPECT_GE(taskbar, 0xC000u);
    EXPECT_LE(taskbar, 0xFFFFu);
    EXPECT_NE(taskbar, other);
    EXPECT_EQ(ws.registerWindowMessage("TaskbarCreated"), taskbar);
    EXPECT_EQ(ws.registerWindowMessage("TASKBARCREATED"), taskbar);
    EXPECT_EQ(ws.registerWindowMessage("taskbarcreated"), taskbar);
}

TEST(MessageRegistry, RefusedNames) {
    TempFolder folder;
    MessageRegistry registry(folder.path());
    // The explicit length 10 keeps the NUL and what follows it; without it the string would end as
    // plain "nul", an acceptable name.
    const std::string refused[] = {"", "two\nlines", std::string("nul\0inside", 10), std::string(256, 'x')};
    for (const auto& name : refused) EXPECT_EQ(registry.registerName(name), 0u) << name.size();
    // 255 bytes is the longest name accepted, one less than the refused one above.
    EXPECT_NE(registry.registerName(std::string(255, 'x')), 0u);
    EXPECT_NE(registry.registerName("with blank and \xc3\xa9"), 0u);
}

TEST(MessageRegistry, TheFileIsTheTruthForEveryRegistry) {
    TempFolder folder;
    MessageRegistry first(folder.path());
    MessageRegistry second(folder.path());
    UINT a = first.registerName("A");
    UINT b = second.registerName("B");
    EXPECT_EQ(second.registerName("a"), a);
    EXPECT_EQ(first.registerName("B"), b);
    // The second registry was built before "A" was added, yet it must count that line: "A" has
    // index 0, so "B" gets index 1.
    EXPECT_EQ(b, a + 1);
}

TEST(MessageRegistry, ATornLastLineStillCounts) {
    TempFolder folder;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the registry opens it.
    std::ofstream(folder.path() + "/messages") << "First\nTorn";  // a writer died mid-line
    MessageRegistry registry(folder.path());
    EXPECT_EQ(registry.registerName("torn"), 0xC001u);
    EXPECT_EQ(registry.registerName("Next"), 0xC002u);
    EXPECT_EQ(registry.registerName("first"), 0xC000u);
    MessageRegistry again(folder.path());
    EXPECT_EQ(again.registerName("Next"), 0xC002u);
}

TEST(MessageRegistry, AFullRegistryRefusesNewNamesOnly) {
    TempFolder folder;
    {
        std::ofstream out(folder.path() + "/messages");
        // The bound is inclusive: 0x4000 names, m0 to m16383, use up 0xC000 to 0xFFFF.
        for (int i = 0; i <= 0x3FFF; ++i) out << "m" << i << "\n";
    }
    MessageRegistry registry(folder.path());
    EXPECT_EQ(registry.registerName("m0"), 0xC000u);
    EXPECT_EQ(registry.registerName("M16383"), 0xFFFFu);
    EXPECT_EQ(registry.registerName("one too many"), 0u);
}

TEST(MessageRegistry, AnUnusableFolderGivesZero) {
    MessageRegistry registry("/nonexistent-winsys-folder");
    EXPECT_EQ(registry.registerName("Any"), 0u);
}

}  // namespace
