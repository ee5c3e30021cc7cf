// common::FolderOfPath and common::StripTrailingNulls: the rules as tables.

#include "player/common/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel::core {
namespace {

using namespace std::string_literals;

TEST(PathText, FolderOfPath) {
    const struct {
        std::string path, folder;
    } cases[] = {
        {"/usr/bin/ffmpeg", "/usr/bin"},
        {"/opt/korvel/", "/opt/korvel"},  // a trailing "/" is the last one
        {"/ffmpeg", ""},
        {"ffmpeg", "ffmpeg"},              // no "/": unchanged
        {"", ""},
        {"a/b/c d/e f.txt", "a/b/c d"},
        {"C:\\tools\\ffmpeg.exe", "C:\\tools\\ffmpeg.exe"},  // "\" is an ordinary character here
        {"//", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(common::FolderOfPath(c.path), c.folder) << c.path;
}

TEST(PathText, StripTrailingNulls) {
    const struct {
        std::string text, stripped;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"abc\0\0\0"s, "abc"},
        {"a\0b\0"s, "a\0b"s},    // only the trailing ones
        {"\0abc"s, "\0abc"s},
        {"\0"s, "\0"s},          // only NULs: unchanged
        {"\0\0\0"s, "\0\0\0"s},
        {"C:\\Videos\0\0"s, "C:\\Videos"},
    };
    for (const auto& c : cases) EXPECT_EQ(common::StripTrailingNulls(c.text), c.stripped);
}

}  // namespace
}  // namespace korvel::core
