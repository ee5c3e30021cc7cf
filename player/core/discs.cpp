/*
 * Lists the disc drives as menu captions, mirrors them into the main menu's entries, and hands
 * discs to the host to open. On a timer tick the drives are read again, the menu is rebuilt, and a
 * newly found disc with a video folder is opened; choosing an entry opens a disc by its index
 * instead. Captions and roots are parallel lists filled by the same enumeration, so an index into
 * one must stay valid for the other.
 */
#include "player/core/discs.h"

#include "player/core/tolerant.h"

#include <algorithm>
#include <filesystem>

namespace korvel::core {

namespace {
constexpr int kPollingMs = 1000;

std::string mainMenuKey(int index) { return "DVDList" + std::to_string(index); }

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative char values,
    // which non-ASCII names can contain.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
}  // namespace

// Searches from the end, so brackets inside a disc's label do no harm: "Film (E:)" has its " (" at
// 4 and 9 characters, giving 2 characters from position 6, "E:".
std::string DriveOfCaption(const std::string& caption) {
    if (caption.empty() || caption.back() != ')') return "";
    const std::size_t open = caption.rfind(" (");
    if (open == std::string::npos) return "";
    return caption.substr(open + 2, caption.size() - open - 3);
}

bool HasVideoFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    // With the error code, a folder that cannot be opened ends the loop and answers false instead
    // of throwing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (lower(it->path().filename().string()) == "video_ts" && it->is_directory(error)) return true;
    }
    return false;
}

Discs::Discs(sys::DiscDriveSource& source, CommandStates& commands, sys::Clock& clock, DiscsHost& host)
    : source_(source), commands_(commands), clock_(clock), host_(host) {
    // Shows the disabled no-drives entry until the first rebuild.
    showMainMenuEntries(0);
}

Discs::~Discs() {
    if (tmrCheckDVD_) clock_.stopTimer(tmrCheckDVD_);
}

int Discs::EnumerateDiscDrives(std::vector<std::string>& captions) {
    captions.clear();
    DiscDriveRoots_.clear();
    drives_ = source_.drives();
    for (const sys::DiscDrive& drive : drives_) {
        // An empty drive still takes a slot, with an empty root, to keep the indexes aligned.
        DiscDriveRoots_.push_back(drive.label ? drive.root : "");
        captions.push_back((drive.label ? *drive.label : std::string(kInsertDisc)) + " (" + drive.root + ")");
    }
    return static_cast<int>(captions.size());
}

void Discs::RebuildDiscMenu() {
    std::vector<std::string> captions;
    tolerant("listing the disc drives", [&] { EnumerateDiscDrives(captions); });
    // Must be stored before the entries are shown, since those read their captions from the
    // member.
    DiscEntryCaptions_ = std::move(captions);
    showMainMenuEntries(static_cast<int>(DiscEntryCaptions_.size()));
}

void Discs::showMainMenuEntries(int count) {
    for (int i = 0; i < kMainMenuDiscEntries; ++i) {
        const std::string key = mainMenuKey(i);
        if (i < count) {
            commands_.setCaption(key, DiscEntryCaptions_[static_cast<std::size_t>(i)]);
            commands_.setEnabled(key, true);
            commands_.setVisible(key, true);
        } else if (i == 0) {
            commands_.setCaption(key, kNoDiscDrives);
            commands_.setEnabled(key, false);
            commands_.setVisible(key, true);
        } else {
            commands_.setVisible(key, false);
        }
    }
}

std::vector<std::string> Discs::discMenuCaptions() const {
    if (DiscEntryCaptions_.empty()) return {kNoDiscDrives};
    return DiscEntryCaptions_;
}

void Discs::OpenDiscEntry(int index) {
    if (index < 0 || index >= static_cast<int>(DiscEntryCaptions_.size())) return;
    // Copies, because a tick during the opening may rebuild both lists.
    const std::string caption = DiscEntryCaptions_[static_cast<std::size_t>(index)];
    const std::string root = DiscDriveRoots_[static_cast<std::size_t>(index)];
    if (caption.rfind(kInsertDisc, 0) == 0 || root.empty()) return;
    host_.OpenDisc(root, caption);
}

void Discs::StartPolling() {
    if (!tmrCheckDVD_) tmrCheckDVD_ = clock_.startTimer(kPollingMs, [this] { CheckDiscs(); });
}

void Discs::CheckDiscs() {
    // Opening a disc waits with messages flowing: a tick meanwhile has nothing to add.
    if (checking_) return;
    checking_ = true;
    // Clears the flag on every way out, exceptions included; left set, it would turn each later
    // tick away.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{checking_};

    RebuildDiscMenu();
    // The lists as this tick found them: a rebuild during an opening does not move them.
    const std::vector<std::string> captions = DiscEntryCaptions_;
    const std::vector<sys::DiscDrive> drives = drives_;
    std::set<std::string> present;
    for (const std::string& caption : captions) {
        const std::string root = DriveOfCaption(caption);
        const auto drive = std::find_if(drives.begin(), drives.end(), [&](const sys::DiscDrive& d) { return d.root == root; });
        if (drive == drives.end() || !drive->label || !HasVideoFolder(drive->mountPoint)) continue;
        // The label is part of the identity, so swapping discs in one drive counts as a new disc.
        const std::string disc = root + '\n' + *drive->label;
        present.insert(disc);
        // Opened once: a disc that stays is left alone until it is taken out.
        if (seen_.insert(disc).second) tolerant("opening a disc", [&] { host_.OpenDisc(root, caption); });
    }
    // Forgets discs no longer found, so one put back after a tick without it opens again.
    seen_ = std::move(present);
}

}  // namespace korvel::core
