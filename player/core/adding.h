#pragma once
// Adding files to the playlist: every arrival (start-up file, hand-over, open dialog, drops,
// MPRIS) goes through one queue, so a file that arrives while another is being probed (or
// while a message box about it is open) waits its turn instead of running inside it.

#include "player/core/events.h"
#include "player/core/media_prober.h"
#include "player/core/playlist.h"
#include "player/common/message_port.h"

#include <deque>
#include <string>
#include <vector>

namespace korvel::core {

// What adding asks of the player around it.
class AddingHost {
public:
    virtual ~AddingHost() = default;
    virtual void PlayItem(int itemNumber, bool fullScreen) = 0;
};

struct AddRequest {
    std::string title;
    std::string path;
    bool playOption = false;  // play in full screen
    bool forcePlay = false;   // play the entry once it is in the list
};

class Adding {
public:
    Adding(Playlist& playlist, PlaylistControl& list, MediaProber& prober, common::MessagePort& messages,
           PlayerEvents& events, AddingHost& host);

    // Queues the requests and, unless adding is already under way further up the call stack,
    // works through the queue. Files enter the playlist in the order they arrived.
    void Add(std::vector<AddRequest> requests);
    // One file; the rules for duplicates, refused files and play-on-add.
    void LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay);

    // "Adding 3 of 40..." while several files are on their way; "" otherwise.
    const std::string& statusText() const { return status_; }
    bool busy() const { return busy_; }

private:
    void setStatus(std::string text);

    Playlist& playlist_;
    PlaylistControl& list_;
    MediaProber& prober_;
    common::MessagePort& messages_;
    PlayerEvents& events_;
    AddingHost& host_;
    std::deque<AddRequest> queue_;
    bool busy_ = false;
    int batchTotal_ = 0;  // files queued since the queue was last empty
    int batchDone_ = 0;
    std::string status_;
};

}  // namespace korvel::core
