/*
 * Checks the record DefaultSettings builds from a desktop description: its text against the golden
 * file, its folders, and its window rectangle in twips for several screens. The six initialiser
 * values are the desktop folder, the pictures folder, twips per pixel in x and y, and the screen
 * size in pixels.
 */
#include "player/core/settings/settings_defaults.h"

#include <gtest/gtest.h>

#include "player/core/settings/settings_formatter.h"
#include "settings_test_support.h"

namespace korvel::core {
namespace {

using testing::GoldenDesktop;

TEST(SettingsDefaults, WriteTheGoldenFile) {
    EXPECT_EQ(FormatSettings(DefaultSettings(GoldenDesktop())), testing::GoldenDefaultsText());
}

TEST(SettingsDefaults, FoldersComeFromTheDesktop) {
    const Settings s = DefaultSettings({"/srv/me/Schreibtisch", "/srv/me/Bilder", 15, 15, 800, 600});
    EXPECT_EQ(s.DefaultFolder, "/srv/me/Schreibtisch");
    EXPECT_EQ(s.SnapshotFolder, "/srv/me/Bilder");
}

TEST(SettingsDefaults, WindowIsTheStartupSizeCentredOnTheScreen) {
    struct Case {
        const char* what;
        double tppX, tppY;
        int screenW, screenH;
        int left, top, width, height;
    };
    // The window is 388 by 515 pixels, and a position is (screen/2 - window/2) times the twips per
    // pixel, rounded last. First row: top is (540 - 257.5) * 15 = 4237.5, which goes to 4238; on
    // the smallest screen -862.5 goes to -862.
    const Case cases[] = {
        {"96 DPI, half twip rounds up to even", 15, 15, 1920, 1080, 11490, 4238, 5820, 7725},
        {"120 DPI", 12, 12, 2560, 1440, 13032, 5550, 4656, 6180},
        // 1001/2 - 388/2 = 306.5 and 1000/2 - 515/2 = 242.5: halves go down to the even neighbour
        {"one twip per pixel, halves to even", 1, 1, 1001, 1000, 306, 242, 388, 515},
        // 388 * 13.09 = 5078.92 and 515 * 13.09 = 6741.35: fractional factors round too
        {"110 DPI", 13.09, 13.09, 1366, 768, 6401, 1656, 5079, 6741},
        {"screen smaller than the window", 15, 15, 300, 400, -660, -862, 5820, 7725},
    };
    for (const Case& c : cases) {
        const Settings s = DefaultSettings({"/d", "/p", c.tppX, c.tppY, c.screenW, c.screenH});
        EXPECT_EQ(s.WindowLeft, c.left) << c.what;
        EXPECT_EQ(s.WindowTop, c.top) << c.what;
        EXPECT_EQ(s.WindowWidth, c.width) << c.what;
        EXPECT_EQ(s.WindowHeight, c.height) << c.what;
    }
}

}  // namespace
}  // namespace korvel::core
