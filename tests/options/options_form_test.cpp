// The options dialog's controls against the settings record: filling, applying (a group with no
// selection leaves its setting alone), and the list buttons' check marks.

#include "player/options/options_form.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel::options {
namespace {

// Checks the form logic without any window: FillControls turns a settings record into control
// values, and ApplyControls writes those values over a base record. PressListButton and TickType
// take a set of check marks and return the changed set. Most tests start from the record built
// here, which mixes set and cleared flags and also fills fields that have no control. They change
// one thing, go through fill and apply, and compare the whole record, so a swapped or lost field
// shows.
core::Settings Sample() {
    core::Settings s;
    s.Language = "English";
    s.DefaultFolder = "/home/u/Desktop";
    s.PlayMode = 2;
    s.RepeatMode = 1;
    s.AlwaysOnTop = 1;
    s.TitleDisplay = 2;
    s.KeepHistory = 0;
    s.LaunchFiles = 1;
    s.RememberLastPos = 1;
    s.RememberLastSize = 0;
    s.UseNewInstance = 1;
    s.DisableScreenSaver = 0;
    s.ShowIn = 1;
    s.SnapshotFolder = "/home/u/Pictures";
    s.SnapshotPrefix = "IMG_";
    s.SnapshotPreview = 1;
    s.SnapshotFormat = 1;
    // Ticks every third type: 0, 3, 6 and so on up to 21, eight of the 24.
    for (std::size_t i = 0; i < s.AssociationFlags.size(); ++i) s.AssociationFlags[i] = i % 3 == 0;
    s.WindowLeft = 1500;
    s.WindowTop = -30;
    s.WindowWidth = 5820;
    s.WindowHeight = 7725;
    s.PlaylistPosition = 3;
    return s;
}

// Turns the marks into the set of ticked type numbers, so a failed comparison prints the numbers
// and not a row of booleans.
std::set<int> Checked(const CheckMarks& marks) {
    std::set<int> on;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) on.insert(static_cast<int>(i));
    return on;
}

TEST(OptionsForm, FillingAndApplyingUnchangedGivesTheRecordBack) {
    const core::Settings s = Sample();
    const FormValues v = FillControls(s);
    EXPECT_EQ(v.openOption, 1);
    EXPECT_EQ(v.titleOption, 2);
    EXPECT_EQ(v.playlistOption, 3);
    EXPECT_TRUE(v.launchFiles && v.alwaysOnTop && v.rememberLastPos && v.showIn);
    EXPECT_FALSE(v.keepHistory || v.rememberLastSize || v.disableScreenSaver);
    EXPECT_EQ(Checked(v.checked), (std::set<int>{0, 3, 6, 9, 12, 15, 18, 21}));
    // The record is both the source of the values and the base, so fields without a control must
    // come through from the base for the two to be equal.
    EXPECT_EQ(ApplyControls(v, s), s);
}

// Each edit sets a value that differs from the sample, so a control that is not wired to its field
// cannot pass by chance. Item 24, for example, is type 23, which starts unticked because 23 % 3 is
// 2.
TEST(OptionsForm, EachControlReachesItsOwnField) {
    const core::Settings base = Sample();
    using Edit = void (*)(FormValues&);
    using Check = bool (*)(const core::Settings&);
    struct Case {
        const char* what;
        Edit edit;
        Check check;
    };
    const Case cases[] = {
        {"SSOUseSame", [](FormValues& v) { v.openOption = 0; }, [](const core::Settings& s) { return s.UseNewInstance == 0; }},
        {"SSCLaunchFiles", [](FormValues& v) { v.launchFiles = false; }, [](const core::Settings& s) { return s.LaunchFiles == 0; }},
        {"SSODisplayFile", [](FormValues& v) { v.titleOption = 0; }, [](const core::Settings& s) { return s.TitleDisplay == 0; }},
        {"SSODisplayFull", [](FormValues& v) { v.titleOption = 1; }, [](const core::Settings& s) { return s.TitleDisplay == 1; }},
        {"SSCAlwaysOnTop", [](FormValues& v) { v.alwaysOnTop = false; }, [](const core::Settings& s) { return s.AlwaysOnTop == 0; }},
        {"SSCShowIn", [](FormValues& v) { v.showIn = false; }, [](const core::Settings& s) { return s.ShowIn == 0; }},
        {"SSCRememberLastPos", [](FormValues& v) { v.rememberLastPos = false; }, [](const core::Settings& s) { return s.RememberLastPos == 0; }},
        {"SSCRememberLastSize", [](FormValues& v) { v.rememberLastSize = true; }, [](const core::Settings& s) { return s.RememberLastSize == 1; }},
        {"SSCKeepHistory", [](FormValues& v) { v.keepHistory = true; }, [](const core::Settings& s) { return s.KeepHistory == 1; }},
        {"SSCDisableScreenSaver", [](FormValues& v) { v.disableScreenSaver = true; }, [](const core::Settings& s) { return s.DisableScreenSaver == 1; }},
        {"SSOptLeft", [](FormValues& v) { v.playlistOption = 0; }, [](const core::Settings& s) { return s.PlaylistPosition == 0; }},
        {"SSOptFill", [](FormValues& v) { v.playlistOption = 4; }, [](const core::Settings& s) { return s.PlaylistPosition == 4; }},
        {"item 1", [](FormValues& v) { v.checked[0] = false; }, [](const core::Settings& s) { return s.AssociationFlags[0] == 0; }},
        {"item 24", [](FormValues& v) { v.checked[23] = true; }, [](const core::Settings& s) { return s.AssociationFlags[23] == 1; }},
    };
    for (const Case& c : cases) {
        // Filled afresh for each case, so edits do not pile up.
        FormValues v = FillControls(base);
        c.edit(v);
        const core::Settings applied = ApplyControls(v, base);
        EXPECT_TRUE(c.check(applied)) << c.what;
        // Nothing else moved: putting the one field back gives the record again.
        EXPECT_EQ(FillControls(applied), v) << c.what;
        // Puts all eleven fields that have a control back to the base. What could still differ are
        // the fields without one, such as the folders, the play mode and the window's place, and
        // applying must not touch those.
        core::Settings back = applied;
        back.UseNewInstance = base.UseNewInstance, back.LaunchFiles = base.LaunchFiles;
        back.TitleDisplay = base.TitleDisplay, back.AlwaysOnTop = base.AlwaysOnTop, back.ShowIn = base.ShowIn;
        back.RememberLastPos = base.RememberLastPos, back.RememberLastSize = base.RememberLastSize;
        back.KeepHistory = base.KeepHistory, back.DisableScreenSaver = base.DisableScreenSaver;
        back.PlaylistPosition = base.PlaylistPosition, back.AssociationFlags = base.AssociationFlags;
        EXPECT_EQ(back, base) << c.what;
    }
}

// A group's stored number counts as a choice only while a button exists for it: 0 to 1 for
// opening, 0 to 2 for the title and 0 to 4 for the playlist.
TEST(OptionsForm, ValuesOutsideAGroupSelectNoneAndSurviveApplying) {
    struct Case {
        std::int16_t useNew, title;
        std::int32_t position;
        std::optional<int> open, titleOption, playlist;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 2, 4, 1, 2, 4},
        {2, 3, 5, std::nullopt, std::nullopt, std::nullopt},  // one past the last button
        {-1, -1, -1, std::nullopt, std::nullopt, std::nullopt},
        {300, 7, 99, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        core::Settings s = Sample();
        s.UseNewInstance = c.useNew, s.TitleDisplay = c.title, s.PlaylistPosition = c.position;
        // An unknown number gives an empty optional, not the nearest button, so 300 selects
        // nothing.
        const FormValues v = FillControls(s);
        EXPECT_EQ(v.openOption, c.open) << c.useNew;
        EXPECT_EQ(v.titleOption, c.titleOption) << c.title;
        EXPECT_EQ(v.playlistOption, c.playlist) << c.position;
        // An empty optional leaves the base's number in place: 300 is still 300 afterwards. A user
        // who never touches the group therefore does not lose the stored value.
        const core::Settings applied = ApplyControls(v, s);
        EXPECT_EQ(applied.UseNewInstance, c.useNew);
        EXPECT_EQ(applied.TitleDisplay, c.title);
        EXPECT_EQ(applied.PlaylistPosition, c.position);
    }
}

// Flags behave differently from the groups above: odd values are not kept but become 1. Filling
// and applying without an edit can therefore change a record, for example from 7 to 1.
TEST(OptionsForm, AnyFlagNotZeroIsCheckedAndAppliesAsOne) {
    core::Settings s = Sample();
    s.AlwaysOnTop = -1;
    s.KeepHistory = 2;
    s.AssociationFlags[5] = 7;
    s.AssociationFlags[6] = -1;
    const FormValues v = FillControls(s);
    EXPECT_TRUE(v.alwaysOnTop && v.keepHistory && v.checked[5] && v.checked[6]);
    const core::Settings applied = ApplyControls(v, s);
    EXPECT_EQ(applied.AlwaysOnTop, 1);
    EXPECT_EQ(applied.KeepHistory, 1);
    EXPECT_EQ(applied.AssociationFlags[5], 1);
    EXPECT_EQ(applied.AssociationFlags[6], 1);
}

TEST(OptionsForm, ListButtonsSetFixedSelections) {
    // Three starting points, namely nothing ticked, everything ticked and a mixture, show that the
    // old marks have no influence on the result.
    CheckMarks none{}, all{}, some{};
    all.fill(true);
    some[1] = some[2] = some[23] = true;
    std::set<int> every;
    for (int i = 0; i < 24; ++i) every.insert(i);
    // Item 1 of the list is type 0: audio is wav, mka, mkv, aac, ogm and avi; video every type
    // but wav, mka, mp3, aac, ogm and avi.
    const std::set<int> audio = {0, 2, 3, 8, 12, 20};
    std::set<int> video = every;
    // Type 3 is in the audio set but is not taken out here, so it belongs to both selections. Type
    // 4 is in neither.
    for (int i : {0, 2, 4, 8, 12, 20}) video.erase(i);
    struct Case {
        ListButton button;
        std::set<int> checked;
    };
    const Case cases[] = {
        {ListButton::SelectAll, every},
        {ListButton::DeselectAll, {}},
        {ListButton::AudioFiles, audio},
        {ListButton::VideoFiles, video},
    };
    // Four buttons times three starting points. The number printed on failure is the button's
    // value in the enum.
    for (const Case& c : cases)
        for (const CheckMarks& from : {none, all, some})
            EXPECT_EQ(Checked(PressListButton(c.button, from)), c.checked) << static_cast<int>(c.button);
}

// One MIME type, several extensions: one choice on the desktop, so one tick.
TEST(OptionsForm, TypesSharingAMimeTypeAreTickedTogether) {
    // The groups need not be neighbours: 14 and 16 belong together while 15 stays out. Types 9 and
    // 10 are each tried as the one clicked, type 6 is the middle of its group, and type 3 stands
    // alone.
    const struct {
        std::size_t type;
        std::set<int> checked;
    } cases[] = {{9, {9, 10}}, {10, {9, 10}}, {6, {5, 6, 7}}, {16, {14, 16}}, {18, {17, 18}}, {3, {3}}};
    for (const auto& c : cases) {
        // Starts with no marks, so whatever is ticked afterwards came from this one call.
        EXPECT_EQ(Checked(TickType({}, c.type, true)), c.checked) << c.type;
        CheckMarks all{};
        all.fill(true);
        // The opposite direction: from all 24 ticked, unticking one type must clear its whole
        // group and nothing else. For type 16 that leaves 22.
        std::set<int> left;
        for (int i = 0; i < 24; ++i)
            if (!c.checked.contains(i)) left.insert(i);
        EXPECT_EQ(Checked(TickType(all, c.type, false)), left) << c.type;
    }
}

}  // namespace
}  // namespace korvel::options
