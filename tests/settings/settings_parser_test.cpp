/*
 * Feeds texts to ParseSettings and compares the outcome with an expected record or with nullopt,
 * because a text gives either a full record of 46 fields or nothing. Many inputs are the golden
 * lines with one or two replaced, so the cause of a result stays visible. Fields end at a comma or
 * a line end, numbers are checked strictly and strings more leniently, and the length cap and
 * fixed field count bound how much is read.
 */
#include "player/core/settings/settings_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/core/settings/settings_defaults.h"
#include "settings_test_support.h"

namespace korvel::core {
namespace {

using testing::GoldenDesktop;
using testing::GoldenLines;
using testing::JoinLines;

// The golden lines with some of them replaced (1-based line numbers, as in the file).
std::string GoldenWith(std::vector<std::pair<int, std::string>> changes, const std::string& end = "\r\n") {
    std::vector<std::string> lines = GoldenLines();
    // at() throws for a line number that does not exist, so a mistyped case cannot pass unnoticed.
    for (const auto& [line, text] : changes) lines.at(line - 1) = text;
    return JoinLines(lines, end);
}

TEST(ParseSettings, ReadsTheDefaultsBack) {
    EXPECT_EQ(ParseSettings(testing::GoldenDefaultsText()), DefaultSettings(GoldenDesktop()));
}

// Texts that read: the record differs from the defaults only where `expect` says.
TEST(ParseSettings, AcceptsWhatTheFormatAllows) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(Settings&)> expect;
    };
    const auto none = [](Settings&) {};
    std::vector<std::string> lines = GoldenLines();
    std::string noFinalLineEnd = JoinLines(lines);
    // Cuts the two bytes of the final CR LF.
    noFinalLineEnd.resize(noFinalLineEnd.size() - 2);

    const Case cases[] = {
        {"lone LF line ends", GoldenWith({}, "\n"), none},
        {"lone CR line ends", GoldenWith({}, "\r"), none},
        {"no line end after the last line", noFinalLineEnd, none},
        {"extra lines are ignored", GoldenWith({}) + "junk\r\n-\r\n\x01\x02\r\n", none},
        {"blanks around numbers", GoldenWith({{3, "  \t0\t  "}, {42, "   -7"}}),
         [](Settings& s) {
             s.PlayMode = 0;
             s.WindowLeft = -7;
         }},
        {"plus sign and leading zeros", GoldenWith({{4, "+0002"}}), none},
        {"16-bit limits", GoldenWith({{5, "32767"}, {6, "-32768"}}),
         [](Settings& s) {
             s.AlwaysOnTop = 32767;
             s.TitleDisplay = -32768;
         }},
        {"32-bit limits", GoldenWith({{44, "2147483647"}, {45, "-2147483648"}}),
         [](Settings& s) {
             s.WindowWidth = 2147483647;
             s.WindowHeight = -2147483647 - 1;
         }},
        {"leading blanks of a string are dropped, trailing ones kept", GoldenWith({{1, "   Deutsch  "}}),
         [](Settings& s) { s.Language = "Deutsch  "; }},
        {"blank string line", GoldenWith({{2, ""}}), [](Settings& s) { s.DefaultFolder = ""; }},
        {"quoted string keeps its commas and blanks", GoldenWith({{14, R"(  " /a, b ")"}}),
         [](Settings& s) { s.SnapshotFolder = " /a, b "; }},
        {"text after the closing quote is ignored", GoldenWith({{15, R"("pre"fix)"}}),
         [](Settings& s) { s.SnapshotPrefix = "pre"; }},
        {"unclosed quote runs to the line end", GoldenWith({{15, R"("pre)"}}),
         [](Settings& s) { s.SnapshotPrefix = "pre"; }},
        {"quote inside an unquoted string is text", GoldenWith({{15, R"(my "shot")"}}),
         [](Settings& s) { s.SnapshotPrefix = R"(my "shot")"; }},
        {"UTF-8 text", GoldenWith({{14, "/home/u/Bilder/Ärger ☺"}}),
         [](Settings& s) { s.SnapshotFolder = "/home/u/Bilder/Ärger ☺"; }},
        {"two fields on one line, one line short",
         [&] {
             std::vector<std::string> shorter = lines;
             // Fields 3 and 4 share a line and the next line goes, leaving 45 lines but still 46
             // fields: a comma separates as well as a line end does, and the blanks around it are
             // dropped.
             shorter[2] = " 1 , 2 ";
             shorter.erase(shorter.begin() + 3);
             return JoinLines(shorter);
         }(),
         none},
    };
    for (const Case& c : cases) {
        Settings expected = DefaultSettings(GoldenDesktop());
        c.expect(expected);
        EXPECT_EQ(ParseSettings(c.text), expected) << c.what;
    }
}

TEST(ParseSettings, RejectsWhatIsNotASettingsFile) {
    std::vector<std::string> lines = GoldenLines();
    const std::string huge(10 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"45 lines", JoinLines({lines.begin(), lines.end() - 1})},
        {"truncated after line 20", JoinLines({lines.begin(), lines.begin() + 20})},
        {"truncated inside the file",
         testing::GoldenDefaultsText().substr(0, testing::GoldenDefaultsText().size() / 2)},
        {"a number line that is text", GoldenWith({{3, "abc"}})},
        {"empty number line", GoldenWith({{17, ""}})},
        {"blank number line", GoldenWith({{17, "   "}})},
        {"16-bit overflow", GoldenWith({{5, "32768"}})},
        {"16-bit underflow", GoldenWith({{41, "-32769"}})},
        {"32-bit overflow", GoldenWith({{3, "2147483648"}})},
        {"many digits", GoldenWith({{46, "99999999999999999999999999"}})},
        {"fraction", GoldenWith({{4, "1.5"}})},
        {"hexadecimal", GoldenWith({{4, "0x1"}})},
        {"two numbers on a line", GoldenWith({{4, "1 2"}})},
        {"sign alone", GoldenWith({{4, "-"}})},
        {"two signs", GoldenWith({{4, "+-1"}})},
        {"quoted number", GoldenWith({{4, "\"2\""}})},
        // An old save of a folder holding a comma: the rest of the folder becomes line 15's
        // value and every later field moves down one, so "IMG_" lands on a number.
        {"unquoted comma in a string", GoldenWith({{14, "C:\\a,b"}})},
        {"comma in a number line", GoldenWith({{13, " 0 , 0 "}})},
        {"NUL in a string", GoldenWith({{1, std::string("Eng\0lish", 8)}})},
        {"escape byte in a string", GoldenWith({{15, "IMG\x1b"}})},
        {"10 MB single line", huge},
        {"10 MB string field", GoldenWith({{1, huge}})},
        {"10 MB of blanks before a field", GoldenWith({{3, std::string(10 * 1024 * 1024, ' ') + "1"}})},
        {"line just over the cap", GoldenWith({{2, std::string(kMaxFieldBytes + 1, 'd')}})},
        {"quoted commas over the cap", GoldenWith({{1, "\"" + std::string(kMaxFieldBytes - 1, ',') + "\""}})},
        {"binary garbage",
         [] {
             std::string bytes;
             // 7919 is odd, so the low byte runs through all 256 values in every 256 steps: the
             // garbage holds NUL, line ends, commas and quotes, the same on each run.
             for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919 + 13) % 256));
             return bytes;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSettings(c.text), std::nullopt) << c.what;
}

TEST(ParseSettings, FieldAtTheCapStillReads) {
    // Exactly kMaxFieldBytes, the counterpart of the refused line with one byte more: the cap is
    // inclusive.
    const std::string folder(kMaxFieldBytes, 'd');
    const auto settings = ParseSettings(GoldenWith({{2, folder}}));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->DefaultFolder, folder);
}

// The reader must stop after the 46th field: a source that has no end proves it.
TEST(ParseSettings, ReadsNoFurtherThanTheFieldsNeed) {
    // Hands out the golden text and then x without end. Only Next moves pos_, so looking ahead
    // costs nothing and pos_ counts the bytes really consumed.
    class EndlessAfterGolden final : public ByteSource {
    public:
        int Next() override {
            const int c = Peek();
            ++pos_;
            return c;
        }
        // The cast keeps a byte above 0x7F from coming out negative where char is signed.
        int Peek() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 'x'; }
        std::size_t pos_ = 0;
        std::string text_ = testing::GoldenDefaultsText();
    } source;
    EXPECT_EQ(ParseSettings(source), DefaultSettings(GoldenDesktop()));
    // Equality means the last line end was consumed and not one x after it; a reader that went on
    // to the end of its input would never return.
    EXPECT_EQ(source.pos_, source.text_.size());
}

}  // namespace
}  // namespace korvel::core
