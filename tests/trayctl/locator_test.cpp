// The locator walking hand-built notification areas, and the small system helpers.

#include <gnu/libc-version.h>

#include <cstring>

#include "platform/winsys/low_memory.h"
#include "tests/trayctl/trayctl_support.h"
#include "trayctl/locator/msystem_utils.h"
#include "trayctl/locator/mtray.h"
#include "trayctl/tray/ctray_icon.h"

using namespace trayctl_test;

namespace {

// A notification area built window by window, with a tooltip of our own class.
struct LocatorTest : ShellFixture {
    // With no tray host, the only shell and tooltip windows the locator can meet are those a test
    // creates itself. The case with an empty chain further down rests on this: it expects
    // FindTrayToolbar to give 0.
    void SetUp() override {
        ShellFixture::SetUp();
        system.shell().setTrayHost(nullptr);  // no published tree: the tests build their own
    }
    // Creates one tooltip control and registers each (text, rectangle) pair as a tool of owner,
    // with ids counting from 0 in list order. The rectangles are relative to owner, because the
    // locator adds the toolbar's screen position to them. An empty list gives a tooltip without
    // tools.
    HWND tooltipWithTools(std::uint32_t style, const std::vector<std::pair<std::string, RECT>>& tools,
                          HWND owner) {
        HWND tip = system.createWindow(TOOLTIPS_CLASS, 0, style);
        std::uint32_t id = 0;
        for (const auto& [text, rect] : tools) {
            // The tool structure carries its text as the number lowAddress gives, so the text is
            // first copied into memory from allocateLow. The extra byte takes the terminating NUL
            // along.
            void* buffer = allocateLow(text.size() + 1);
            std::memcpy(buffer, text.c_str(), text.size() + 1);
            TOOLINFOA t{};
            t.cbSize = sizeof t;
            t.hwnd = owner;
            t.uId = id++;
            t.rect = rect;
            t.lpszText = lowAddress(buffer);
            system.sendMessage(tip, TTM_ADDTOOLA, 0, LPARAM(&t));
            // Freeing right after the message relies on the tooltip having copied the text while
            // it handled TTM_ADDTOOLA. The tests read that text later through TrayTools().
            freeLow(buffer);
        }
        return tip;
    }
};

// Each case builds one chain of nested windows, asks for the toolbar and removes the chain again.
// The answer is the deepest window reached along the known names: for Shell_TrayWnd,
// TrayNotifyWnd, SysPager it is index 2, the pager itself. Without an exact TrayNotifyWnd under
// the shell window there is no answer.
TEST_F(LocatorTest, FindTrayToolbarOnEachShapeOfShell) {
    struct Case {
        std::vector<std::string> chain;  // from Shell_TrayWnd down, each the child of the one before
        int expected;                    // index in chain of the answer; -1: none
    } cases[] = {
        {{"Shell_TrayWnd", "TrayNotifyWnd", "SysPager", "ToolbarWindow32"}, 3},
        {{"Shell_TrayWnd", "TrayNotifyWnd", "ToolbarWindow32"}, 2},  // no pager level
        {{"Shell_TrayWnd", "TrayNotifyWnd", "SysPager"}, 2},
        {{"Shell_TrayWnd", "TrayNotifyWnd"}, 1},
        {{"Shell_TrayWnd", "ReBarWindow32"}, -1},
        {{"Shell_TrayWnd", "traynotifywnd", "SysPager", "ToolbarWindow32"}, -1},  // names compare exactly
        {{"Shell_TrayWnd"}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        std::vector<HWND> made;
        HWND parent = 0;
        // The old parent is passed to createWindow before the assignment stores the new window in
        // it, so each window becomes the parent of the next. The first gets parent 0 and is
        // top-level.
        for (const auto& name : c.chain) made.push_back(parent = system.createWindow(name, parent));
        // The -1 cases become handle 0 before any indexing, which matters for the empty chain,
        // where made has no element.
        HWND want = c.expected < 0 ? 0 : made[std::size_t(c.expected)];
        EXPECT_EQ(mTray::FindTrayToolbar(), want) << ::testing::PrintToString(c.chain);
        // A shell without a notification area must give an all-zero rectangle, not an exception.
        if (c.expected < 0) {
            EXPECT_EQ(mTray::LocateMarkedIcon(), RECT{});
        }
        // Destroying the top window takes its descendants with it, so the next case does not find
        // an old Shell_TrayWnd. The empty chain has made nothing to destroy.
        if (!made.empty()) system.destroyWindow(made.front());
    }
}

TEST_F(LocatorTest, WhichTooltipWindowIsRead) {
    HWND top = system.createWindow("Shell_TrayWnd");
    HWND notify = system.createWindow("TrayNotifyWnd", top);
    HWND toolbar = system.createWindow("ToolbarWindow32", notify);
    system.setWindowRect(toolbar, RECT{800, 700, 1000, 730});
    const std::string marker = mTray::LocatorMarker();
    // Skipped: the no-prefix style. Then the first that passes ends the search.
    tooltipWithTools(TTS_ALWAYSTIP | TTS_NOPREFIX, {{marker, RECT{0, 0, 5, 5}}}, toolbar);
    // Two near misses stand before the real marker, one a character short and one a character
    // long, so only a comparison of the whole text picks the third tool. A match on the beginning
    // alone would stop at the second.
    HWND read = tooltipWithTools(TTS_ALWAYSTIP,
                                 {{marker.substr(0, marker.size() - 1), RECT{0, 0, 24, 24}},  // merely a prefix
                                  {marker + "0", RECT{24, 0, 48, 24}},
                                  {marker, RECT{48, 2, 72, 26}}},
                                 toolbar);
    // The tool's rectangle is moved by the toolbar's top left corner, 800 and 700: left 48 + 800 =
    // 848, top 2 + 700 = 702, right 72 + 800 = 872, bottom 26 + 700 = 726.
    EXPECT_EQ(mTray::LocateMarkedIcon(), (RECT{848, 702, 872, 726}));
    // The search leaves all the tools of the tooltip it read in TrayTools(), not just the match,
    // and keeps them in the order they were added.
    ASSERT_EQ(mTray::TrayTools().size(), 3u);
    EXPECT_EQ(mTray::TrayTools()[2].text, marker);
    EXPECT_EQ(mTray::TrayTools()[2].tool.hwnd, toolbar);
    EXPECT_NE(mTray::TrayTools()[2].tool.lpszText, 0u);  // the text area's address, as the Part says

    // A first matching tooltip without tools ends the search with nothing found.
    system.destroyWindow(read);
    // The empty tooltip has to be created before the marked one, since the test counts on the
    // search meeting it first. Had the search gone on to the second, the answer would be 800, 700,
    // 801, 701.
    tooltipWithTools(TTS_ALWAYSTIP, {}, toolbar);
    tooltipWithTools(TTS_ALWAYSTIP, {{marker, RECT{0, 0, 1, 1}}}, toolbar);
    EXPECT_EQ(mTray::LocateMarkedIcon(), RECT{});
    // The list has one entry although the tooltip has no tools, so its size cannot be taken as the
    // number of tools.
    EXPECT_EQ(mTray::TrayTools().size(), 1u);
}

// The toolbar's left edge is INT32_MAX - 5 and the tool's is 10, so their sum lies 5 above the
// 32-bit range. It must surface as runtime error 6 and not wrap round to a negative position.
TEST_F(LocatorTest, OverflowWhileOffsettingIsErrorSix) {
    HWND top = system.createWindow("Shell_TrayWnd");
    HWND toolbar = system.createWindow("ToolbarWindow32", system.createWindow("TrayNotifyWnd", top));
    system.setWindowRect(toolbar, RECT{INT32_MAX - 5, 0, INT32_MAX, 10});
    tooltipWithTools(TTS_ALWAYSTIP, {{mTray::LocatorMarker(), RECT{10, 0, 20, 10}}}, toolbar);
    try {
        mTray::LocateMarkedIcon();
        ADD_FAILURE() << "no overflow";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number, runtimeError(6));
    }
}

// The version comes as two 32-bit words, each giving a high and a low 16-bit part: 12 << 16 | 34
// becomes "12.34". A first word that is not positive gives an empty text, whatever the second
// holds.
TEST(FileVersion, TextsAndTheirLimits) {
    using mSystemUtils::FormatFileVersion;
    EXPECT_EQ(FormatFileVersion(6u << 16 | 0, 12u << 16 | 34), "6.0.12.34");
    EXPECT_EQ(FormatFileVersion(0, 12u << 16 | 34), "");
    EXPECT_EQ(FormatFileVersion(0x80000001u, 0), "");  // not above 0 as a signed number
    EXPECT_EQ(FormatFileVersion(1u << 16, 0x80000000u), "1.0.-32768.0");  // a high part comes out negative
    // 0x8000 is 32768, one above the largest signed 16-bit value. In a low half that throws, while
    // the same bits in a high half are read as -32768.
    EXPECT_THROW(FormatFileVersion(1u << 16 | 0x8000, 0), ComError);    // a low part overflows
    EXPECT_THROW(FormatFileVersion(1u << 16, 0x8000), ComError);

    // A bare library name and a full Windows path, in different letter case, must both be
    // answered.
    EXPECT_EQ(mSystemUtils::FileVersionText("COMCTL32.DLL"), "6.0.0.0");
    EXPECT_EQ(mSystemUtils::FileVersionText("C:\\Windows\\System32\\shell32.dll"), "6.0.0.0");
    std::string libc = gnu_get_libc_version();
    // rfind with position 0 tests for a beginning. Asking the running C library for its own
    // version keeps the test free of a fixed number, and FileVersionText may add further parts
    // after it.
    EXPECT_EQ(mSystemUtils::FileVersionText("libc.so.6").rfind(libc, 0), 0u) << libc;
    EXPECT_EQ(mSystemUtils::FileVersionText("nothing.dll"), "");
    EXPECT_EQ(mSystemUtils::FileVersionText(""), "");
}

// osVersion() hands out one shared, writable record, so the order matters here: load it, overwrite
// it in the loop, then load it again.
TEST(SystemUtils, VersionsErrorsColoursAndTexts) {
    mSystemUtils::LoadOSVersion();
    EXPECT_EQ(mSystemUtils::osVersion().platformId, 2);
    EXPECT_GE(mSystemUtils::osVersion().majorVersion, 2);
    EXPECT_TRUE(mSystemUtils::IsWindowsNT());
    // The version is the shell's, whatever the kernel: balloons on an old long-term kernel too.
    for (const char* release : {"4.19.0-25-amd64", "3.10.0", "6.1.0-18-amd64", ""}) {
        // BalloonTipsSupported() takes no argument, so the version under test is put into the
        // shared record before it is asked.
        mSystemUtils::osVersion() = mSystemUtils::OSVersionOf("Linux", release);
        EXPECT_EQ(mSystemUtils::osVersion().platformId, 2) << release;
        EXPECT_EQ(mSystemUtils::osVersion().majorVersion, 6) << release;
        EXPECT_EQ(mSystemUtils::osVersion().minorVersion, 0) << release;
        EXPECT_TRUE(cTrayIcon::BalloonTipsSupported()) << release;
    }
    EXPECT_EQ(mSystemUtils::OSVersionOf("Linux", "4.19.0-25-amd64").servicePack, "Linux 4.19.0-25-amd64");
    // Puts the real version back, so that tests running later in this process do not see the
    // loop's last, empty release.
    mSystemUtils::LoadOSVersion();

    EXPECT_EQ(mSystemUtils::SystemErrorText(2), "No such file or directory");
    // Numbers without an error text of their own give an empty string, not the "Unknown error"
    // wording that strerror would produce.
    EXPECT_EQ(mSystemUtils::SystemErrorText(99999), "");
    EXPECT_EQ(mSystemUtils::SystemErrorText(0), "");

    // With a high byte of 0x80 the low byte is a system colour index: 0x80000018 looks up index
    // 24. A high byte of 0 or 2 leaves the lower three bytes as the colour, so 0x02102030 gives
    // 0x102030. The values that cannot be translated give -1.
    struct Colour {
        std::uint32_t ole;
        std::int32_t rgb;
    } colours[] = {{0x00123456, 0x123456}, {0x80000018, 0xE1FFFF}, {0x80000017, 0},  {0x80000005, 0xFFFFFF},
                   {0x8000001F, -1},       {0x02102030, 0x102030}, {0x01000003, -1}, {0xFF000000, -1}};
    for (const auto& c : colours) EXPECT_EQ(mSystemUtils::TranslateColor(std::int32_t(c.ole)), c.rgb) << std::hex << c.ole;

    using namespace std::string_literals;
    // The s suffix keeps all seven characters of the literal. Without it the string would already
    // end at the NUL, and the function would have nothing to cut.
    EXPECT_EQ(mSystemUtils::TrimAtNul("abc\0def"s), "abc");
    EXPECT_EQ(mSystemUtils::TrimAtNul("\0abc"s), "");
    EXPECT_EQ(mSystemUtils::TrimAtNul("abc"), "abc");
    // The cut at the NUL comes before the trimming: "  a b  " is left first, then its outer spaces
    // go while the inner one stays.
    EXPECT_EQ(mSystemUtils::TrimAtNulAndSpaces("  a b  \0  x"s), "a b");
    EXPECT_EQ(mSystemUtils::ClassNameOf(0), "");
}

}  // namespace
