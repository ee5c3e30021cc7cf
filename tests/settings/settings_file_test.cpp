/*
 * Runs loading and saving against real files in a temporary folder. A load either reads the file
 * or, when that fails, falls back to the defaults for the given desktop and tries to write them
 * out; the result carries the settings, their origin and an error if that write failed. Saving is
 * checked by what it leaves on disk: a full new file, or the previous one untouched when a value
 * is refused.
 */
#include "player/core/settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player/core/settings/settings_defaults.h"
#include "player/core/settings/settings_formatter.h"
#include "settings_test_support.h"

namespace korvel::core {
namespace {

namespace fs = std::filesystem;
using testing::GoldenDefaultsText;
using testing::GoldenDesktop;
using testing::GoldenLines;
using testing::JoinLines;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class SettingsFile : public ::testing::Test {
protected:
    TempFolder folder_;
    // Initialised from folder_, so it has to stay declared after it.
    const fs::path file_ = folder_ / "Config.cfg";
    const Settings defaults_ = DefaultSettings(GoldenDesktop());

    // The line number counts from 1 as in the file; at() throws for a number outside the golden
    // lines instead of writing past them.
    std::string GoldenWithLine(int line, const std::string& text) {
        std::vector<std::string> lines = GoldenLines();
        lines.at(line - 1) = text;
        return JoinLines(lines);
    }
};

TEST_F(SettingsFile, MissingFileIsRebuiltWithTheDefaultsAndThenLoads) {
    const LoadedSettings first = LoadSettingsFile(file_, GoldenDesktop());
    EXPECT_EQ(first.origin, SettingsOrigin::Rebuilt);
    EXPECT_EQ(first.rebuildError, std::nullopt);
    EXPECT_EQ(first.settings, defaults_);
    EXPECT_EQ(ReadBytes(file_), GoldenDefaultsText());

    const LoadedSettings second = LoadSettingsFile(file_, GoldenDesktop());
    EXPECT_EQ(second.origin, SettingsOrigin::Loaded);
    EXPECT_EQ(second.settings, defaults_);
}

TEST_F(SettingsFile, BadFilesAreReplacedByTheDefaultsGoodOnesAreLeftAlone) {
    std::vector<std::string> lines = GoldenLines();
    for (int i = 17; i < 41; ++i) lines[i] = "-1";  // every association flag on
    const std::string flagsOn = JoinLines(lines);
    const std::string flagsOnCut = JoinLines({lines.begin(), lines.begin() + 20});
    std::string binary;
    // The product is unsigned and wraps, and its top byte is kept, so each run gets the same 65536
    // bytes.
    for (int i = 0; i < 65536; ++i) binary.push_back(static_cast<char>((i * 2654435761u) >> 24));

    struct Case {
        const char* what;
        std::string content;
        SettingsOrigin origin;
    };
    const Case cases[] = {
        {"empty", "", SettingsOrigin::Rebuilt},
        // the association flags read before the cut are lost with the rest
        {"truncated after line 20", flagsOnCut, SettingsOrigin::Rebuilt},
        {"binary garbage", binary, SettingsOrigin::Rebuilt},
        {"a number line that is text", GoldenWithLine(3, "abc"), SettingsOrigin::Rebuilt},
        {"16-bit overflow", GoldenWithLine(12, "40000"), SettingsOrigin::Rebuilt},
        {"a folder with a comma saved unquoted", GoldenWithLine(14, "/home/u/a,b"), SettingsOrigin::Rebuilt},
        {"10 MB single line", std::string(10 * 1024 * 1024, 'x'), SettingsOrigin::Rebuilt},
        {"46 lines then megabytes of junk", GoldenDefaultsText() + std::string(8 * 1024 * 1024, '\x7f'),
         SettingsOrigin::Loaded},
    };
    for (const Case& c : cases) {
        WriteBytes(file_, c.content);
        const LoadedSettings loaded = LoadSettingsFile(file_, GoldenDesktop());
        EXPECT_EQ(loaded.origin, c.origin) << c.what;
        EXPECT_EQ(loaded.rebuildError, std::nullopt) << c.what;
        EXPECT_EQ(loaded.settings, defaults_) << c.what;
        // No input equals the golden text, so finding that text afterwards proves that the file
        // was written; the junk case must not have been.
        const bool rewritten = ReadBytes(file_) == GoldenDefaultsText();
        EXPECT_EQ(rewritten, c.origin == SettingsOrigin::Rebuilt) << c.what;
    }
    WriteBytes(file_, flagsOn);
    const LoadedSettings whole = LoadSettingsFile(file_, GoldenDesktop());
    EXPECT_EQ(whole.origin, SettingsOrigin::Loaded);
    EXPECT_EQ(whole.settings.AssociationFlags[23], -1);
}

TEST_F(SettingsFile, SomethingElseUnderTheNameIsRebuiltWithoutHanging) {
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);  // a blocking read here would hang start-up
    const LoadedSettings loaded = LoadSettingsFile(file_, GoldenDesktop());
    EXPECT_EQ(loaded.origin, SettingsOrigin::Rebuilt);
    EXPECT_EQ(loaded.rebuildError, std::nullopt);
    EXPECT_EQ(ReadBytes(file_), GoldenDefaultsText());
}

TEST_F(SettingsFile, RebuildThatCannotWriteReportsItAndKeepsTheDefaults) {
    fs::create_directory(file_);  // a folder is in the way of the file
    const LoadedSettings loaded = LoadSettingsFile(file_, GoldenDesktop());
    // Rebuilt says where the settings came from, not that they reached the disk; a failed write
    // shows only in rebuildError.
    EXPECT_EQ(loaded.origin, SettingsOrigin::Rebuilt);
    ASSERT_TRUE(loaded.rebuildError);
    EXPECT_NE(loaded.rebuildError->message.find("Config.cfg"), std::string::npos);
    EXPECT_EQ(loaded.settings, defaults_);
    EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(SettingsFile, BlankDefaultFolderBecomesTheDesktopInMemoryOnly) {
    for (const std::string blank : {"", "   ", "\t"}) {
        const std::string content = GoldenWithLine(2, blank);
        WriteBytes(file_, content);
        const LoadedSettings loaded = LoadSettingsFile(file_, GoldenDesktop());
        EXPECT_EQ(loaded.origin, SettingsOrigin::Loaded);
        EXPECT_EQ(loaded.settings.DefaultFolder, "/home/u/Desktop");
        EXPECT_EQ(ReadBytes(file_), content);
    }
}

TEST_F(SettingsFile, ValueWithACommaSurvivesSaveAndLoad) {
    Settings settings = defaults_;
    // Unquoted, either comma would split its line into two fields, and the load would come back as
    // Rebuilt.
    settings.SnapshotFolder = "/home/u/Pictures/Holidays, 2024";
    settings.DefaultFolder = "/media/disc,1";
    ASSERT_EQ(WriteSettingsFile(file_, settings), std::nullopt);
    const LoadedSettings loaded = LoadSettingsFile(file_, GoldenDesktop());
    EXPECT_EQ(loaded.origin, SettingsOrigin::Loaded);
    EXPECT_EQ(loaded.settings, settings);
}

TEST_F(SettingsFile, SavingAfterTheFileWasDeletedWritesIt) {
    ASSERT_EQ(LoadSettingsFile(file_, GoldenDesktop()).rebuildError, std::nullopt);
    fs::remove(file_);
    Settings settings = defaults_;
    settings.PlaylistPosition = 3;
    ASSERT_EQ(WriteSettingsFile(file_, settings), std::nullopt);
    EXPECT_EQ(ReadSettingsFile(file_), settings);
}

TEST_F(SettingsFile, ValueTheFileCannotHoldIsRefusedAndThePreviousFileKept) {
    ASSERT_EQ(WriteSettingsFile(file_, defaults_), std::nullopt);
    Settings settings = defaults_;
    settings.SnapshotFolder = "/home/u/two\nlines";
    // A line feed would end the field early. The save has to refuse the record without having
    // touched the old file, which the last check confirms.
    const auto error = WriteSettingsFile(file_, settings);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("SnapshotFolder"), std::string::npos);
    EXPECT_EQ(ReadBytes(file_), GoldenDefaultsText());
}

TEST_F(SettingsFile, ALinkInPlaceOfTheFileIsReplacedAndWhatItPointsAtIsKept) {
    // The link's destination is someone else's file: a save must never land there.
    const std::string precious = "root:x:0:0:root:/root:/bin/sh\n";
    fs::create_directory(folder_ / "etc");
    WriteBytes(folder_ / "etc/passwd", precious);
    // Both targets are relative to the link's own folder. The second does not exist, so a save
    // that opened the link for writing would create it.
    for (const char* destination : {"etc/passwd", "etc/missing"}) {
        // After the first round a regular file stands here, and create_symlink fails on an
        // existing name.
        fs::remove(file_);
        fs::create_symlink(destination, file_);
        Settings settings = defaults_;
        settings.PlaylistPosition = 7;
        ASSERT_EQ(WriteSettingsFile(file_, settings), std::nullopt) << destination;
        // symlink_status looks at the name itself; fs::status would follow a link and report its
        // target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_))) << destination;
        EXPECT_EQ(ReadSettingsFile(file_), settings) << destination;
        EXPECT_EQ(ReadBytes(folder_ / "etc/passwd"), precious) << destination;
        EXPECT_FALSE(fs::exists(folder_ / "etc/missing")) << destination;
    }
}

}  // namespace
}  // namespace korvel::core
