// Shortening a label's text: what fits stays, the path style keeps the file name, the end style
// cuts the end, 96 % of the label is the limit, and characters are never cut apart.

#include "player/ui/text_ellipsis.h"

#include <gtest/gtest.h>

namespace korvel::ui {
namespace {

// One pixel per character (UTF-8 continuation bytes take no room).
int characters(std::string_view text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(TextEllipsis, TheTable) {
    struct Case {
        const char* what;
        std::string text;
        int labelWidth;
        std::uint32_t flags;
        std::string expected;
        bool shortened;
    };
    const Case cases[] = {
        {"short text untouched", "Korvel", 100, kPathEllipsis, "Korvel", false},
        // 96 % of 100 is 96: 96 characters fit, 97 do not.
        {"exactly 96 %", std::string(96, 'a'), 100, kEndEllipsis, std::string(96, 'a'), false},
        {"one over 96 %", std::string(97, 'a'), 100, kEndEllipsis, std::string(93, 'a') + "...", true},
        // 96 % of 101 is 96.96, rounded to 97.
        {"rounded room", std::string(97, 'a'), 101, kEndEllipsis, std::string(97, 'a'), false},
        {"end style", "Korvel - (A very long title of a film)", 25, kEndEllipsis, "Korvel - (A very long...", true},
        {"path keeps the name", "/home/user/Music/Some Artist/Album/track.mp3", 30, kPathEllipsis,
         "/home/user/Music.../track.mp3", true},
        {"path in the title", "Korvel - (/media/films/holiday/beach.mkv)", 30, kPathEllipsis,
         "Korvel - (/medi.../beach.mkv)", true},
        {"path without folders shortens the middle", "Korvel - (a-very-long-file-name.mkv)", 25, kPathEllipsis,
         "Korvel - (a...-name.mkv)", true},
        {"a name longer than the label keeps its beginning", "/m/an-extremely-long-file-name.mkv", 20, kPathEllipsis,
         ".../an-extremely...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ellipsized result = ModTxtEllipse(c.text, c.labelWidth, c.flags, characters);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.shortened, c.shortened);
        EXPECT_LE(characters(result.text), EllipsisWidth(c.labelWidth));
    }
}

TEST(TextEllipsis, CharactersAreNeverCutApart) {
    // Two-byte and four-byte characters; every cut lands between characters.
    const std::string text = "Korvel - (/Musik/Grüße aus Köln/Überraschung 🎵 Lied.flac)";
    for (int width = 5; width < 70; ++width) {
        for (std::uint32_t flags : {kPathEllipsis, kEndEllipsis}) {
            const std::string shown = ModTxtEllipse(text, width, flags, characters).text;
            ASSERT_LE(characters(shown), EllipsisWidth(width)) << width;
            // Valid UTF-8: a lead byte is followed by exactly its continuation bytes.
            for (std::size_t i = 0; i < shown.size();) {
                const auto lead = static_cast<unsigned char>(shown[i]);
                const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                ASSERT_NE(lead & 0xC0, 0x80) << shown;
                ASSERT_LE(i + length, shown.size()) << shown;
                for (std::size_t k = 1; k < length; ++k)
                    ASSERT_EQ(static_cast<unsigned char>(shown[i + k]) & 0xC0, 0x80) << shown;
                i += length;
            }
        }
    }
}

TEST(TextEllipsis, WiderLettersAreMeasuredNotCounted) {
    // "W" three pixels, everything else one: the cut follows the measure.
    const auto measure = [](std::string_view t) {
        int w = 0;
        for (char c : t) w += c == 'W' ? 3 : 1;
        return w;
    };
    const Ellipsized result = ModTxtEllipse("WWWWWWWWWW", 10, kEndEllipsis, measure);
    EXPECT_EQ(result.text, "WW...");  // 6 + 3 ≤ round(9.6) = 10
    EXPECT_TRUE(result.shortened);
}

}  // namespace
}  // namespace korvel::ui
