#pragma once
// The optical drives and their discs: the disc menu ("Open DVD" and the main menu's "DVDList0"
// to "DVDList5"), opening a disc as the whole playlist, and the polling that opens a DVD-Video
// disc by itself when it is inserted (or found at start-up). A disc that stays in its drive is
// opened by the polling once; it takes removing and inserting it again, or choosing it in the
// menu, to open it again.

#include "platform/system/clock.h"
#include "platform/system/disc_drives.h"
#include "player/core/command_states.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::core {

inline constexpr const char* kNoDiscDrives = "<No DVD drives were found>";
inline constexpr const char* kInsertDisc = "<Please insert a DVD>";
inline constexpr int kMainMenuDiscEntries = 6;
// The engine address of a disc: this prefix and the drive.
inline constexpr std::string_view kDiscAddressPrefix = "dvd://";
inline bool IsDiscAddress(std::string_view path) { return path.substr(0, kDiscAddressPrefix.size()) == kDiscAddressPrefix; }

// What opening a disc asks of the player around it.
class DiscsHost {
public:
    virtual ~DiscsHost() = default;
    // Replaces the playlist with the disc in the drive at root and plays it through the
    // engine address "dvd://" + root, titled caption.
    virtual void OpenDisc(const std::string& root, const std::string& caption) = 0;
};

class Discs {
public:
    Discs(sys::DiscDriveSource& source, CommandStates& commands, sys::Clock& clock, DiscsHost& host);
    ~Discs();

    // Lists the drives: fills the roots and captions ("MOVIE (/dev/sr0)"); returns their count.
    int EnumerateDiscDrives(std::vector<std::string>& captions);
    // Lists the drives again and shows them in the disc menus.
    void RebuildDiscMenu();
    // Choosing entry index of the disc menu: opens the disc in that drive, whatever played.
    void OpenDiscEntry(int index);
    // The polling timer (tmrCheckDVD), every second from start-up.
    void StartPolling();
    void CheckDiscs();

    // The disc menu's entries: one per drive, or the one "no drives" entry.
    std::vector<std::string> discMenuCaptions() const;
    const std::vector<std::string>& DiscEntryCaptions() const { return DiscEntryCaptions_; }
    // The drive of each entry; "" for a drive without a readable disc.
    const std::vector<std::string>& DiscDriveRoots() const { return DiscDriveRoots_; }

private:
    void showMainMenuEntries(int count);

    sys::DiscDriveSource& source_;
    CommandStates& commands_;
    sys::Clock& clock_;
    DiscsHost& host_;
    std::vector<sys::DiscDrive> drives_;
    std::vector<std::string> DiscDriveRoots_;
    std::vector<std::string> DiscEntryCaptions_;
    sys::Clock::TimerId tmrCheckDVD_ = 0;
    // The DVD-Video discs (drive and label) the polling saw last time: opened already.
    std::set<std::string> seen_;
    bool checking_ = false;
};

// The drive an entry caption names: its last parenthesised part ("A (B) (/dev/sr0)" gives
// "/dev/sr0"); "" when the caption has none.
std::string DriveOfCaption(const std::string& caption);
// Whether a folder holds a DVD-Video "VIDEO_TS" folder (in any letter case).
bool HasVideoFolder(const std::string& folder);

}  // namespace korvel::core
