/*
 * Builds small key trees, writes them with formatRegistryText and compares the text byte for byte,
 * then feeds text to parseRegistryText and looks the result up in the tree. Two further tests
 * cover the name helpers, which split a path at backslashes and fold case. The text tests pin both
 * directions, so a change to an escape has to be made in writer and reader together.
 */
#include "platform/registry/key_name.h"
#include "platform/registry/text_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvel::registry {
namespace {

TEST(TextFormat, WritesOneLinePerKeyAndValueInAStableOrder) {
    KeyNode root;
    KeyNode& klass = root.ensureChild("Korvel.mkv");
    klass.ensureChild("shell").ensureChild("Add To Playlist").ensureChild("command").setValue(
        "", {ValueType::String, "/opt/korvel/korvel %1 *Add"});
    klass.ensureChild("DefaultIcon").setValue("", {ValueType::ExpandString, "%HOME%\\icons\\mkv.ico"});
    KeyNode& extension = root.ensureChild(".mkv");
    // The named value is set before the default one and is expected first, so values keep the
    // order they were set in. Child keys are expected sorted: .mkv comes out before Korvel.mkv
    // although it was added later.
    extension.setValue("OldAss", {ValueType::String, "Other.File"});
    extension.setValue("", {ValueType::String, "Korvel.mkv"});
    // Key names and values escape differently: in the key line [ ] % and the line feed become %5B
    // %5D %25 %0A, while quoted text uses backslash forms such as \n and \x01.
    root.ensureChild("odd [100%]\n").setValue("line\nbreak", {ValueType::String, "tab\there \"quoted\" \x01"});

    const std::string expected =
        "; Korvel registry: HKEY_CLASSES_ROOT\n"
        "[.mkv]\n"
        "\"OldAss\" = sz \"Other.File\"\n"
        "@ = sz \"Korvel.mkv\"\n"
        "[Korvel.mkv]\n"
        "[Korvel.mkv\\DefaultIcon]\n"
        "@ = expand_sz \"%HOME%\\\\icons\\\\mkv.ico\"\n"
        "[Korvel.mkv\\shell]\n"
        "[Korvel.mkv\\shell\\Add To Playlist]\n"
        "[Korvel.mkv\\shell\\Add To Playlist\\command]\n"
        "@ = sz \"/opt/korvel/korvel %1 *Add\"\n"
        "[odd %5B100%25%5D%0A]\n"
        "\"line\\nbreak\" = sz \"tab\\there \\\"quoted\\\" \\x01\"\n";
    const std::string written = formatRegistryText(root, "HKEY_CLASSES_ROOT");
    EXPECT_EQ(written, expected);
    EXPECT_EQ(formatRegistryText(parseRegistryText(written), "HKEY_CLASSES_ROOT"), written);
}

TEST(TextFormat, ValuesOfTheRootItselfGoUnderAnEmptyKeyLine) {
    KeyNode root;
    root.setValue("v", {ValueType::String, "at the root"});
    root.ensureChild("Child");
    const std::string written = formatRegistryText(root, "HKEY_CURRENT_USER");
    EXPECT_EQ(written, "; Korvel registry: HKEY_CURRENT_USER\n[]\n\"v\" = sz \"at the root\"\n[Child]\n");
    const KeyNode read = parseRegistryText(written);
    ASSERT_NE(read.value("v"), nullptr);
    EXPECT_EQ(read.value("v")->data, "at the root");
    // The lookup ignores case: the key was written as Child.
    EXPECT_NE(read.child("child"), nullptr);
}

TEST(TextFormat, AcceptsHexEscapesInEitherCaseAndAnEmptyQuotedNameAsTheDefault) {
    const KeyNode read = parseRegistryText("[a%5db]\n\"\" = sz \"\\x4a\\x4B\"\n");
    const KeyNode* key = read.child("a]b");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->value(""), nullptr);
    EXPECT_EQ(key->value("")->data, "JK");
}

TEST(KeyNames, SplitPathsIntoNames) {
    struct Case {
        std::string path;
        std::optional<std::vector<std::string>> names;
    };
    // An empty path is valid and gives no names, whereas an empty name before, between or after
    // backslashes makes the whole path invalid.
    const std::vector<Case> cases = {
        {"", std::vector<std::string>{}},
        {"Software", std::vector<std::string>{"Software"}},
        {"Software\\Lindqvar\\Korvel", std::vector<std::string>{"Software", "Lindqvar", "Korvel"}},
        {"shell\\Add To Playlist", std::vector<std::string>{"shell", "Add To Playlist"}},
        {"a/b", std::vector<std::string>{"a/b"}},
        {"\\", std::nullopt},
        {"a\\", std::nullopt},
        {"\\a", std::nullopt},
        {"a\\\\b", std::nullopt},
    };
    for (const auto& [path, names] : cases) EXPECT_EQ(splitKeyPath(path), names) << path;
}

TEST(KeyNames, FoldCaseLeavesBytesThatAreNotUtf8Alone) {
    // 0xFF never occurs in UTF-8, and the final 0xC3 lacks its second byte.
    EXPECT_EQ(foldCase("ABC\xff\xc3"), "abc\xff\xc3");
    EXPECT_EQ(foldCase("\xc3\x84"), "\xc3\xa4");  // Ä -> ä
    // Adding 0x20, which takes Ä to ä, would turn U+00D7 into U+00F7, the division sign.
    EXPECT_EQ(foldCase("\xc3\x97"), "\xc3\x97");  // the multiplication sign has no case
    EXPECT_TRUE(equalsIgnoringCase("ŸÿĲĳ", "ÿŸĳĲ"));
    EXPECT_FALSE(equalsIgnoringCase("ß", "ss"));
}

}  // namespace
}  // namespace korvel::registry
