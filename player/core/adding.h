#pragma once
// Adding files to the playlist: every arrival (start-up file, hand-over, open dialog, drops,
// MPRIS) goes on one queue. Probes run ahead in parallel (the prober decides how many at once);
// the results join the playlist here, on the player's thread, strictly in arrival order, so the
// list ends up as one probe after another would have left it.

#include "platform/system/clock.h"
#include "player/common/message_port.h"
#include "player/core/events.h"
#include "player/core/media_prober.h"
#include "player/core/playlist.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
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
    // Sent by another program (a second start, MPRIS): what it has to say about this file waits
    // for one box with what the other files sent meanwhile have to say, so that a program can
    // never stack up boxes on the user's screen.
    bool fromOutside = false;
    bool selectFirst = false;  // once it is in the list, select row 0 if no row is selected
};

class Adding {
public:
    Adding(Playlist& playlist, PlaylistControl& list, MediaProber& prober, common::MessagePort& messages,
           sys::Clock& clock, PlayerEvents& events, CommandStates& commands, AddingHost& host);

    // Queues the requests and starts their probes. Files enter the playlist in the order they
    // arrived, as their probes finish; a call from inside a message box of an earlier file
    // only queues.
    void Add(std::vector<AddRequest> requests);
    // Drops every file still queued and ends their probes, and what files sent from outside
    // had still to say; entries already added stay.
    void Cancel();
    // The path is in the playlist or waiting to join it.
    bool holds(const std::string& path) const {
        return playlist_.containsPath(path) || queuedPaths_.count(path) != 0;
    }

    // "Adding 3 of 40..." while several files are on their way; "" otherwise.
    const std::string& statusText() const { return status_; }
    bool busy() const { return !queue_.empty() || committing_; }

private:
    enum class Stage { Held, Probing, Ready };
    struct Pending {
        std::uint64_t ticket;
        AddRequest request;
        Stage stage;
        ProbeOutcome outcome;
    };

    void startProbe(Pending& pending);
    void arrived(std::uint64_t ticket, ProbeOutcome outcome);
    void commitReady();
    // One file's turn: the duplicate check, the probe's messages, refusal or the new entry,
    // and play-on-add.
    void LoadThumb(const AddRequest& request, const ProbeOutcome& outcome);
    void forget(const std::string& path);
    void updateStatus();
    // A message about a file: at once, or kept for the box of the files sent from outside.
    void tell(const AddRequest& request, const common::RecordedMessages::Message& message);
    void tellGathered();
    void showGathered();

    Playlist& playlist_;
    PlaylistControl& list_;
    MediaProber& prober_;
    common::MessagePort& messages_;
    sys::Clock& clock_;
    PlayerEvents& events_;
    CommandStates& commands_;
    AddingHost& host_;
    // Tickets are consecutive along the queue, so a ticket finds its entry at once.
    std::deque<Pending> queue_;
    std::uint64_t nextTicket_ = 0;
    std::unordered_map<std::string, int> queuedPaths_;  // how often each path waits in the queue
    bool committing_ = false;
    int batchTotal_ = 0;  // files queued since the queue was last empty
    int batchDone_ = 0;
    std::string status_;
    std::vector<common::RecordedMessages::Message> gathered_;  // for the box of files from outside
    bool tellPosted_ = false;
};

}  // namespace korvel::core
