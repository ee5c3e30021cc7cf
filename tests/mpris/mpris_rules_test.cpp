// The pieces of the MPRIS service that need no bus: MIME types, URIs, track ids, and what the
// Can* properties say beside the menus.

#include "player/core/media_files.h"
#include "player/mpris/media_uri.h"
#include "player/mpris/mpris_bridge.h"
#include "player/ui/menu_tree.h"
#include "player/mpris/mime_types.h"
#include "player/mpris/track_ids.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <QUrl>

#include <filesystem>
#include <set>

namespace korvel::mpris {
namespace {

// Both extension tables are walked, so an extension added to either without a MIME type fails here
// by name. Looking for a slash is enough, since an unknown extension yields an empty string, as
// "txt" shows.
TEST(MimeTypes, EveryMediaTypeHasOneAndTheListHoldsEachOnce) {
    for (const std::string_view extension : core::kExtensions)
        EXPECT_NE(MimeTypeOf(extension).find('/'), std::string_view::npos) << extension;
    for (const std::string_view extension : core::kFurtherExtensions)
        EXPECT_NE(MimeTypeOf(extension).find('/'), std::string_view::npos) << extension;
    EXPECT_TRUE(MimeTypeOf("txt").empty());
    EXPECT_TRUE(MimeTypeOf("MKV").empty());  // callers pass lower case

    const QStringList types = SupportedMimeTypes();
    // A set drops repeats, so equal sizes mean that the list names no type twice, even where
    // several extensions share one.
    const std::set<QString> unique(types.begin(), types.end());
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(types.size()));
    // A sample of types that must be offered; the list may hold others.
    for (const char* type :
         {"video/x-matroska", "audio/mpeg", "video/mp4", "video/x-msvideo", "audio/x-ms-wma",
          "video/quicktime", "video/3gpp2", "audio/ogg", "audio/x-wav", "video/x-ms-asf", "audio/flac",
          "video/webm", "video/mp2t", "audio/x-mpegurl", "application/xspf+xml"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
}

// Acceptance needs a local file URI in absolute form, an existing file and a media extension; the
// cases break these conditions in turn. The space and the '#' in the film's name make sure that
// percent-encoding is decoded.
TEST(MediaUri, OnlyExistingLocalMediaFilesAreAccepted) {
    test::TempFolder temp;
    const std::string film = (temp / "My Film #1.mkv").string();
    const std::string notes = (temp / "notes.txt").string();
    const std::string album = (temp / "album.flac").string();
    const std::string playlist = (temp / "mix.xspf").string();
    // A single byte is enough content: the film, the album and the playlist are accepted with it,
    // so the decision does not depend on what the file holds. The notes exist as well, which
    // leaves their extension as the reason for refusal.
    for (const std::string& file : {film, notes, album, playlist}) test::WriteBytes(file, "x");
    const QString folderUrl =
        QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(temp.path().string())).toEncoded());

    // The film by a relative path from the current folder: refused, for the player's folder is
    // nobody's business.
    const QString relative = QString::fromUtf8(
        QUrl::toPercentEncoding(QString::fromStdString(std::filesystem::relative(film).string()), "/"));

    struct Case {
        QString uri;
        std::string path;  // empty: refused
    };
    const Case cases[] = {
        {folderUrl + "/./sub/../My%20Film%20%231.mkv", film},  // lexically normal; sub need not exist
        {"file:////" + folderUrl.mid(8) + "/My%20Film%20%231.mkv", film},
        {"file:" + relative, ""},
        {"file:./" + relative, ""},
        {"file:" + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(film))), ""},  // "%2F..."
        {"file:", ""},
        {"file://", ""},
        {"file:///", ""},
        {"file://localhost", ""},
        {"file:~/a.mkv", ""},
        {QString::fromStdString(film), ""},  // a path is no URI
        {FileUrl(film), film},
        {folderUrl + "/My%20Film%20%231.mkv", film},
        {"file://localhost" + folderUrl.mid(7) + "/My%20Film%20%231.mkv", film},
        {folderUrl + "/My Film #1.mkv", ""},  // '#' starts a fragment
        {"file://server/share/a.mkv", ""},
        {"http://example.com/a.mkv", ""},
        {"file:relative.mkv", ""},
        {FileUrl(notes), ""},
        {FileUrl(album), album},
        {FileUrl(playlist), playlist},  // opens as its entries
        {folderUrl + "/gone.mkv", ""},
        {folderUrl + "/a%00.mkv", ""},
        {"", ""},
        {"not a uri at all", ""},
    };
    // The second check ties the two results together: an accepted URI has a path and no error, a
    // refused one has an error and no path.
    for (const Case& c : cases) {
        const MediaUri result = LocalMediaPath(c.uri);
        EXPECT_EQ(result.path, c.path) << c.uri.toStdString();
        EXPECT_EQ(result.error.isEmpty(), !c.path.empty()) << c.uri.toStdString();
    }
}

// An id must survive the trip to an object path and back, and anything else must give nullopt. The
// refused paths cover an absent number, zero, trailing letters, a sign, a number too large for 64
// bits, MPRIS's own NoTrack and a foreign prefix. The large one matters because a wrapped value
// could name a real entry.
TEST(TrackIds, AreTheEntriesOwnIdsAndOnlyOursParse) {
    EXPECT_EQ(TrackId(42).path(), "/org/korvel/track/42");
    EXPECT_EQ(EntryOf(TrackId(42)), 42u);
    for (const char* path : {"/org/korvel/track/", "/org/korvel/track/0", "/org/korvel/track/12x",
                             "/org/korvel/track/+12", "/org/korvel/track/99999999999999999999999",
                             "/org/mpris/MediaPlayer2/TrackList/NoTrack", "/other/track/3"})
        EXPECT_EQ(EntryOf(QDBusObjectPath(QString::fromLatin1(path))), std::nullopt) << path;
}

// A player that is nothing but the facts of a state.
struct FactsView : core::PlayerView {
    // The one field the test sets. The playing and paused answers, the length and both modes are
    // derived from it, so the view cannot disagree with the facts given to the menus.
    core::PlayerFacts state;
    // Several getters return references, so the empty values have to be members that live as long
    // as the view; a temporary would dangle.
    std::vector<core::PlaylistEntry> none;
    std::vector<core::HistoryEntry> noHistory;
    std::string empty;
    core::CommandState unset;
    core::PlayerEvents events_;
    // Runs nothing and returns a default result, as the test reads properties and sends no
    // commands.
    core::CommandResult Execute(std::string_view, core::CommandArg) override { return {}; }
    core::PlayerEvents& events() override { return events_; }
    const core::CommandState& State(std::string_view) const override { return unset; }
    bool HasState(std::string_view) const override { return false; }
    core::ButtonState buttonState(core::ChromeButton) const override { return {}; }
    core::PlayerFacts facts() const override { return state; }
    bool IsPlaying() const override { return state.playing; }
    bool paused() const override { return state.paused; }
    // Stopped is what remains when neither flag is set, so default facts describe a stopped
    // player.
    bool stopped() const override { return !state.playing && !state.paused; }
    bool muted() const override { return false; }
    int volume() const override { return 100; }
    bool fullScreen() const override { return false; }
    double rate() const override { return 1; }
    double timeMs() const override { return 0; }
    // Any positive length would do for a known one; 1000 ms goes with hasLength, and 0 stands for
    // unknown.
    double lengthMs() const override { return state.hasLength ? 1000 : 0; }
    double progress() const override { return 0; }
    const std::string& timeLabel() const override { return empty; }
    const std::string& rateLabel() const override { return empty; }
    bool rateLabelVisible() const override { return false; }
    const std::vector<core::PlaylistEntry>& entries() const override { return none; }
    bool HoldsFile(const std::string&) const override { return false; }
    bool addingBusy() const override { return false; }
    const core::PlaylistEntry* currentEntry() const override { return nullptr; }
    std::vector<core::TrackItem> noTracks;
    const std::vector<core::TrackItem>& audioTracks() const override { return noTracks; }
    const std::vector<core::TrackItem>& subtitleTracks() const override { return noTracks; }
    int audioTrack() const override { return -1; }
    int subtitleTrack() const override { return -1; }
    // The facts carry the mode as a number, so its values have to match the enum's.
    core::PlayMode playMode() const override { return static_cast<core::PlayMode>(state.playMode); }
    core::RepeatMode repeatMode() const override { return static_cast<core::RepeatMode>(state.repeatMode); }
    const std::vector<core::HistoryEntry>& historyEntries() const override { return noHistory; }
    std::vector<std::string> discMenuCaptions() const override { return {}; }
    bool hasDiscDrives() const override { return false; }
    const std::string& TitleText() const override { return empty; }
    bool playlistShown() const override { return false; }
    int playlistPosition() const override { return 0; }
    const std::string& statusText() const override { return empty; }
    bool StartupInProgress() const override { return false; }
    core::PreviewState hidden;
    const core::PreviewState& preview() const override { return hidden; }
    bool countdownRunning() const override { return false; }
    int countdownSeconds() const override { return 0; }
    bool resumeEnabled() const override { return false; }
};

// The bridge needs a host to be built, but reading its properties should neither raise nor close a
// window, so both calls do nothing.
struct NoHost : MprisHost {
    void Raise() override {}
    void Quit() override {}
};

// MPRIS's Can* properties, the popups' items and the table's "possible now" over the states a
// player goes through: one model, so they never contradict each other.
TEST(CanProperties, AgreeWithTheMenusOverEveryState) {
    struct State {
        const char* name;
        core::PlayerFacts facts;
    };
    // Facts that are not named keep their defaults, so a row lists just what sets it apart.
    // entries and orderEntries are separate: the last row has an entry but no play order, which
    // tells a list that has something in it from one that can be stepped through.
    const State states[] = {
        {"empty", {}},
        {"listed, stopped", {.entries = 3, .orderEntries = 3}},
        {"playing", {.playing = true, .entries = 3, .orderEntries = 3, .hasLength = true}},
        {"playing, length unknown", {.playing = true, .entries = 1, .orderEntries = 1}},
        {"paused", {.paused = true, .entries = 2, .orderEntries = 2, .hasLength = true}},
        {"playing a disc with no order", {.playing = true, .entries = 1, .hasLength = true}},
    };
    NoHost host;
    for (const State& s : states) {
        // Declared before the bridge, which works on this view, so that the view is destroyed
        // after it.
        FactsView view;
        view.state = s.facts;
        MprisBridge bridge(view, host);
        const auto play = ui::menus::OnOpening(ui::menus::kVideoPopup, s.facts);
        const auto list = ui::menus::OnOpening(ui::menus::kPlaylistPopup, s.facts);
        // at() throws for a name the popup does not have, so a renamed item fails the test and is
        // not taken for a disabled one.
        const auto on = [](const auto& states, const char* item) { return states.at(item).enabled; };
        // Each property is the table's answer for the command the method runs.
        EXPECT_EQ(bridge.canPlay(), core::IsPossible("btnPlay", s.facts)) << s.name;
        EXPECT_EQ(bridge.canPause(), core::IsPossible("btnPause", s.facts)) << s.name;
        EXPECT_EQ(bridge.canGoNext(), core::IsPossible("btnNext", s.facts)) << s.name;
        EXPECT_EQ(bridge.canGoPrevious(), core::IsPossible("btnPrevious", s.facts)) << s.name;
        EXPECT_EQ(bridge.canSeek(), core::IsPossible("seekTo", s.facts)) << s.name;
        // And the menus say the same: a playable list has its list items, stepping needs them,
        // a seekable entry is playing and has the playing items, pausing needs something held.
        EXPECT_EQ(bridge.canPlay(), on(list, "mnuPlayListRemove")) << s.name;
        EXPECT_EQ(bridge.canPlay(), on(list, "mnuNext")) << s.name;
        // Checked in one direction: if MPRIS can go on, the menu must offer both steps. The menu
        // may offer them while canGoNext() is false, so this is no equality.
        if (bridge.canGoNext()) EXPECT_TRUE(on(list, "mnuNext") && on(list, "mnuPrev")) << s.name;
        if (bridge.canSeek()) EXPECT_TRUE(on(play, "mnustop") && on(play, "mnufullscreen")) << s.name;
        // Stop follows playing alone. In the "paused" row playing is false, so the item must be
        // disabled there although an entry is held.
        EXPECT_EQ(on(play, "mnustop"), s.facts.playing) << s.name;
        // If pausing is impossible nothing can be playing, so stop must be off too. The reverse is
        // not required, since a paused entry has stop off already.
        if (!bridge.canPause()) EXPECT_FALSE(on(play, "mnustop")) << s.name;
    }
}

// Every command a front end names is a row of the table: the menu bar's items, the popups', the
// keys, the chrome buttons and the MPRIS methods.
TEST(CommandTable, EveryFrontEndNamesACommandOfTheTable) {
    using core::CommandArg;
    using core::ResolvedCommand;
    // Looks a key up without running it. The argument is a default one, so a command that needs a
    // real value answers BadArgument; that still shows the key was found, and counts as known. The
    // resolved command itself is not used.
    const auto known = [](std::string_view key) {
        ResolvedCommand resolved;
        const core::CommandResult result = core::ResolveCommand(key, CommandArg{}, resolved);
        return result || result.status == core::CommandStatus::BadArgument;  // a row that wants its argument
    };
    for (const ui::menus::MenuBarItem& item : ui::menus::MenuBarTree()) {
        // Separators, and entries with neither caption nor key, name no command and are passed
        // over.
        if (item.kind == ui::menus::ItemKind::Separator || item.caption.empty() && item.key.empty()) continue;
        // An item that is the parent of another opens a submenu and runs nothing, so its key needs
        // no row in the table. Parents are recognised by searching the tree for an item that names
        // this one.
        const bool submenu = std::any_of(ui::menus::MenuBarTree().begin(), ui::menus::MenuBarTree().end(),
                                         [&](const auto& other) { return other.parent == item.key; });
        if (!submenu) EXPECT_TRUE(known(item.key)) << item.key;
    }
    for (const ui::menus::PopupItem& item : ui::menus::PopupTree())
        if (!item.command.empty()) EXPECT_TRUE(known(item.command)) << item.name;
    for (const ui::menus::ExtraKey& key : ui::menus::ExtraKeys()) EXPECT_TRUE(known(key.command)) << key.keys;
    // A button may name a command for press, release and click; an empty string means that the
    // event has none.
    for (const core::ButtonRow& row : core::ButtonTable())
        for (std::string_view key : {row.onPress, row.onRelease, row.onClick})
            if (!key.empty()) EXPECT_TRUE(known(key)) << key;
    for (std::string_view key : kRemoteCommands) EXPECT_TRUE(known(key)) << key;
    // The counter-check: without it, a lookup that accepted any key would pass everything above.
    EXPECT_FALSE(known("NoSuchCommand"));
    // Every row the menus show is shown where its row says, and the other way round.
    for (const core::CommandDescriptor& row : core::CommandTable()) {
        // A row is in the bar under its own key or, for a numbered family, under any key that
        // begins with its prefix; with the prefix "History", "History0" would count. The prefix
        // must be tested for emptiness first, because rfind at position 0 finds an empty string in
        // every key.
        const bool inBar = std::any_of(ui::menus::MenuBarTree().begin(), ui::menus::MenuBarTree().end(), [&](const auto& item) {
            return item.key == row.key || (!row.numbered.empty() && item.key.rfind(row.numbered, 0) == 0);
        });
        // Equality checks both directions: a row that claims the menu bar but has no item fails,
        // and so does an item whose row lacks the flag.
        EXPECT_EQ(inBar, (row.places & core::kMenuBar) != 0) << row.key;
        // The four keys listed by name belong to rows that are added when a popup opens, such as
        // drives and tracks, so they are accepted without a lookup in the popup tree. Another
        // command of that kind has to be added here, or its kPopup flag will fail the check.
        const bool inPopup = (!row.popup.name.empty() && ui::menus::FindPopupItem(row.popup.name)) || row.key == "openDrive" ||
                             row.key == "openRecentFile" || row.key == "selectSubtitle" || row.key == "selectAudioTrack";
        EXPECT_EQ(inPopup, (row.places & core::kPopup) != 0) << row.key;
        // Keys are compared through the row's own list, so the flag and the list must be changed
        // together.
        EXPECT_EQ(!row.keys.empty(), (row.places & core::kKey) != 0) << row.key;
    }
}

}  // namespace
}  // namespace korvel::mpris
