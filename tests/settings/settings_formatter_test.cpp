/*
 * Formats records and parses the text back, since a record that FirstUnstorableField passes has to
 * read back equal. One test pins the exact bytes, one lists values that must be refused, and one
 * lists values that just fit. The check belongs before formatting, because it names the field that
 * would not survive.
 */
#include "player/core/settings/settings_formatter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "player/core/settings/settings_defaults.h"
#include "player/core/settings/settings_parser.h"
#include "settings_test_support.h"

namespace korvel::core {
namespace {

// Every field away from its default, numbers at their limits and signs, strings that need care.
Settings Unusual() {
    Settings s;
    s.Language = "Français";
    s.DefaultFolder = "/home/u/Musik, Videos";
    s.PlayMode = 2;
    s.RepeatMode = 0;
    s.AlwaysOnTop = -1;
    s.TitleDisplay = 2;
    s.KeepHistory = 1;
    s.LaunchFiles = -32768;
    s.RememberLastPos = 32767;
    s.RememberLastSize = 1;
    s.UseNewInstance = 1;
    s.DisableScreenSaver = 0;
    s.ShowIn = 1;
    s.SnapshotFolder = "  /leading blanks";
    s.SnapshotPrefix = "my \"snap\" ";
    s.SnapshotPreview = 0;
    s.SnapshotFormat = 1;
    // An uneven pattern, -1 at 0, 3, 6 and so on, so that flags read one place off make the
    // records differ.
    for (std::size_t i = 0; i < s.AssociationFlags.size(); ++i) s.AssociationFlags[i] = i % 3 == 0 ? -1 : 0;
    // 2147483648 does not fit a 32-bit int, so the lowest value is written as a difference.
    s.WindowLeft = -2147483647 - 1;
    s.WindowTop = -1;
    s.WindowWidth = 2147483647;
    s.WindowHeight = 7725;
    s.PlaylistPosition = 4;
    return s;
}

TEST(FormatSettings, NonDefaultRecordReadsBackEqual) {
    const Settings s = Unusual();
    ASSERT_EQ(FirstUnstorableField(s), std::nullopt);
    EXPECT_EQ(ParseSettings(FormatSettings(s)), s);
}

TEST(FormatSettings, WritesNumbersWithTheirBlanksAndQuotesOnlyWhatNeedsThem) {
    const std::string text = FormatSettings(Unusual());
    // A number that is not negative has a blank where the sign would be, and a blank also follows
    // each number.
    EXPECT_NE(text.find("\r\n-1 \r\n 2 \r\n 1 \r\n-32768 \r\n 32767 \r\n"), std::string::npos);  // lines 5-9
    EXPECT_NE(text.find("\r\n-2147483648 \r\n-1 \r\n 2147483647 \r\n 7725 \r\n 4 \r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\n 4 \r\n"));
    EXPECT_TRUE(text.starts_with("Français\r\n"));
    EXPECT_NE(text.find("\r\n\"/home/u/Musik, Videos\"\r\n"), std::string::npos);
    // Leading blanks force quotes because the reader drops them; trailing blanks and inner quotes
    // survive bare.
    EXPECT_NE(text.find("\r\n\"  /leading blanks\"\r\nmy \"snap\" \r\n"), std::string::npos);
}

TEST(FormatSettings, RefusesValuesThatCouldNotReadBack) {
    struct Case {
        const char* what;
        std::string value;
    };
    // A quote inside quoted text would end it, so text that needs quotes cannot also contain one.
    // The cap counts the added quotes: a comma and kMaxFieldBytes - 2 letters make kMaxFieldBytes
    // + 1 bytes once quoted.
    const Case cases[] = {
        {"line feed", "/a\nb"},
        {"carriage return", "/a\rb"},
        {"NUL", std::string("/a\0b", 4)},
        {"comma and quote", "/a,\"b"},
        {"starts with a quote", "\"a"},
        {"longer than a line may be", std::string(kMaxFieldBytes + 1, 'a')},
        {"quoted and just over the cap", "," + std::string(kMaxFieldBytes - 2, 'a')},
    };
    for (const Case& c : cases) {
        Settings s = DefaultSettings(testing::GoldenDesktop());
        s.SnapshotFolder = c.value;
        EXPECT_EQ(FirstUnstorableField(s), "SnapshotFolder") << c.what;
    }
}

TEST(FormatSettings, StorableEdgesReadBack) {
    // The quoted row at the limit is 1 + (kMaxFieldBytes - 3) + 2 quotes, exactly kMaxFieldBytes.
    const std::string values[] = {"",
                                  " ",
                                  "\t/tab",
                                  "a,b",
                                  ",",
                                  "trailing ",
                                  std::string(kMaxFieldBytes, 'a'),
                                  "," + std::string(kMaxFieldBytes - 3, 'a'),
                                  "mid\"quote"};
    for (const std::string& value : values) {
        Settings s = DefaultSettings(testing::GoldenDesktop());
        s.SnapshotPrefix = value;
        ASSERT_EQ(FirstUnstorableField(s), std::nullopt) << value;
        const auto back = ParseSettings(FormatSettings(s));
        ASSERT_TRUE(back) << value;
        EXPECT_EQ(back->SnapshotPrefix, value);
    }
}

}  // namespace
}  // namespace korvel::core
