/*
 * Turns playlist files into requests for the media files they name, and writes the current
 * playlist back to disk. ExpandPlaylistFiles reads each playlist through readPlaylistFile, has
 * ParsePlaylist pick its entries, drops those not on disk and hands the rest on in order; what was
 * dropped goes into notes as text from PlaylistSkippedText. The open command passes the chosen
 * paths to the player unread. The save command collects the entries, settles the path first, since
 * the extension decides the format and the folder decides the relative paths, and then writes the
 * text.
 */
#include "player/core/playlist_io.h"

#include "platform/system/atomic_file.h"
#include "player/common/file_check.h"
#include "player/core/command_context.h"
#include "player/core/discs.h"
#include "player/core/media_files.h"
#include "player/core/open_dialog.h"
#include "player/core/playlist_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::core {

namespace {

constexpr const char* kCaption = "Korvel";

// When error is set, text may hold part of the file, so callers look at error first.
struct FileText {
    std::string text;
    bool cutShort = false;  // the file is larger than kLargestPlaylistFile
    std::string error;      // why it could not be read; "" when it was
};

// Never waits on a pipe or a device put where a playlist file was expected.
FileText readPlaylistFile(const std::string& path) {
    // The check is repeated on the open descriptor below, because the path may name something else
    // by the time it is opened. O_NONBLOCK keeps open from waiting for a writer on a pipe, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    if (const auto refusal = common::NotARegularFile(path)) return {{}, false, *refusal};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {{}, false, std::strerror(errno)};
    FileText file;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {{}, false, "The path names no regular file"};
    }
    // One byte more than the limit tells a full file from a larger one: 16777216 bytes are read
    // whole, while a 16777217th byte sets cutShort.
    file.text.resize(kLargestPlaylistFile + 1);
    std::size_t got = 0;
    // read may give fewer bytes than asked for, so it repeats until the end of the file (0) or a
    // full buffer; a call interrupted by a signal is simply tried again.
    while (got < file.text.size()) {
        const ssize_t n = ::read(fd, file.text.data() + got, file.text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.error = std::strerror(errno);
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    file.cutShort = got > kLargestPlaylistFile;
    file.text.resize(std::min(got, kLargestPlaylistFile));
    // A line cut in two names no file.
    if (file.cutShort) file.text.erase(file.text.rfind('\n') + 1);
    return file;
}

// Starts with a line break, so each reason stands on its own line of the message: 1 gives "1 file
// that does not exist", 3 gives "3 files that do not exist".
std::string counted(int n, const std::string& one, const std::string& many) {
    return "\n" + std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string PlaylistSkippedText(const std::string& fileName, const PlaylistContents& contents, int missing,
                                bool cutShort) {
    if (contents.skipped() == 0 && missing == 0 && !contents.damaged && !cutShort) return {};
    std::string text = "Some entries of the playlist \"" + fileName + "\" were left out:";
    if (missing) text += counted(missing, "file that does not exist", "files that do not exist");
    if (contents.remote)
        text += counted(contents.remote, "network address (only local files are played)",
                        "network addresses (only local files are played)");
    if (contents.notMedia)
        text += counted(contents.notMedia, "file of a type Korvel does not play", "files of types Korvel does not play");
    if (contents.unreadable) text += counted(contents.unreadable, "entry that names no file", "entries that name no file");
    if (contents.beyondLimit)
        text += counted(contents.beyondLimit, "entry", "entries") + " beyond the first " +
                std::to_string(kMostPlaylistEntries);
    if (contents.damaged) text += "\nThe file is damaged: what follows the damage was not read.";
    if (cutShort)
        text += "\nThe file is larger than " + std::to_string(kLargestPlaylistFile / (1024 * 1024)) +
                " MB: only its beginning was read.";
    return text;
}

std::vector<AddRequest> ExpandPlaylistFiles(std::vector<AddRequest> requests,
                                            std::vector<common::RecordedMessages::Message>& notes) {
    // Without a playlist among them the requests go back untouched, and no file is read.
    if (std::none_of(requests.begin(), requests.end(),
                     [](const AddRequest& r) { return PlaylistFormatOf(r.path).has_value(); }))
        return requests;
    std::vector<AddRequest> expanded;
    for (AddRequest& request : requests) {
        const auto format = PlaylistFormatOf(request.path);
        // Other requests keep their place between the entries of the playlists around them.
        if (!format) {
            expanded.push_back(std::move(request));
            continue;
        }
        const std::string name = FileNameOfPath(request.path);
        const FileText file = readPlaylistFile(request.path);
        if (!file.error.empty()) {
            notes.push_back({"The playlist \"" + name + "\" could not be read: " + file.error + ".",
                             common::MessageIcon::Exclamation, kCaption});
            continue;
        }
        // Relative entries count from the playlist's own folder: for /music/mix.m3u8 that is
        // /music.
        const PlaylistContents contents =
            ParsePlaylist(file.text, *format, std::filesystem::path(request.path).parent_path().string());
        int missing = 0;
        // Stays true until an entry is found on disk, so forcePlay and selectFirst go to the first
        // existing one: if entry 1 of 3 is missing, entry 2 gets them.
        bool first = true;
        for (const std::string& path : contents.paths) {
            if (!FileExists(path)) {
                ++missing;
                continue;
            }
            // What the entries have to say waits for one box, whatever way the playlist came.
            expanded.push_back({FileNameOfPath(path), path, request.playOption, request.forcePlay && first, true,
                                request.selectFirst && first});
            first = false;
        }
        if (std::string text = PlaylistSkippedText(name, contents, missing, file.cutShort); !text.empty())
            notes.push_back({std::move(text), common::MessageIcon::Exclamation, kCaption});
    }
    return expanded;
}

std::string PlaylistSavePath(const std::string& chosen) {
    // "mix" becomes "mix.m3u8" and "mix.txt" becomes "mix.txt.m3u8", while "mix.xspf" stays.
    // SavePlaylistFile relies on the result having a playlist format.
    return PlaylistFormatOf(chosen) ? chosen : chosen + ".m3u8";
}

void OpenPlaylistFile(CommandContext& c) {
    const std::vector<std::string> chosen = c.dialogs.showOpenDialog("Open Playlist", PlaylistFilesFilter(), "");
    if (!chosen.empty()) c.player.AddFiles(chosen, true);
}

void SavePlaylistFile(CommandContext& c) {
    std::vector<PlaylistItem> items;
    for (const PlaylistEntry& entry : c.playlist.entries())
        if (!IsDiscAddress(entry.path)) items.push_back({entry.path, entry.title});
    if (items.empty()) {
        c.messages.showMessage("The playlist holds no files to save.", common::MessageIcon::Information, kCaption);
        return;
    }
    const std::string chosen = c.dialogs.showSaveDialog("Save Playlist", PlaylistFilesFilter(), "");
    if (chosen.empty()) return;
    const std::string path = PlaylistSavePath(chosen);
    // The folder is that of the file being written, so that relative paths in it resolve when it
    // is read back from there.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The format can be taken without a check because PlaylistSavePath has made sure of a playlist
    // extension.
    const std::string text = FormatPlaylist(items, *PlaylistFormatOf(path), folder);
    if (const auto error = sys::WriteFileAtomically(path, text))
        c.messages.showMessage("The playlist could not be saved: " + error->message, common::MessageIcon::Exclamation,
                               kCaption);
}

}  // namespace korvel::core
