#include "player/core/adding.h"

#include "player/core/command_states.h"
#include "player/core/tolerant.h"
#include "player/probe/media_probe.h"

#include <algorithm>
#include <utility>

namespace korvel::core {

namespace {
constexpr const char* kCaption = "Korvel";
constexpr std::string_view kCancelKey = "CancelAdding";
// The most messages one box lists: a box taller than the screen would hide its own button.
constexpr std::size_t kMostListed = 20;
}  // namespace

std::string AlreadyInPlaylistText(const std::string& title) {
    return "\"" + title + "\" is already in your playlist";
}

Adding::Adding(Playlist& playlist, PlaylistControl& list, MediaProber& prober, common::MessagePort& messages,
               sys::Clock& clock, PlayerEvents& events, CommandStates& commands, AddingHost& host)
    : playlist_(playlist),
      list_(list),
      prober_(prober),
      messages_(messages),
      clock_(clock),
      events_(events),
      commands_(commands),
      host_(host) {
    commands_.setEnabled(kCancelKey, false);
}

void Adding::Add(std::vector<AddRequest> requests) {
    if (requests.empty()) return;
    const std::size_t first = queue_.size();
    for (AddRequest& request : requests) {
        // A file already listed or already waiting gets its message at its turn, not a probe.
        const bool duplicate = playlist_.containsPath(request.path) || queuedPaths_.count(request.path) != 0;
        ++queuedPaths_[request.path];
        queue_.push_back({nextTicket_++, std::move(request), duplicate ? Stage::Held : Stage::Probing, {}});
    }
    batchTotal_ += static_cast<int>(requests.size());
    commands_.setEnabled(kCancelKey, true);
    updateStatus();
    // Queued first, started after: a prober that answers at once finds its entry in place.
    const std::uint64_t firstTicket = queue_[first].ticket;
    const std::uint64_t endTicket = nextTicket_;
    for (std::uint64_t ticket = firstTicket; ticket != endTicket && !queue_.empty(); ++ticket) {
        if (ticket < queue_.front().ticket) continue;  // already committed by an immediate answer
        Pending& pending = queue_[static_cast<std::size_t>(ticket - queue_.front().ticket)];
        if (pending.stage == Stage::Probing) startProbe(pending);
    }
    commitReady();
}

void Adding::startProbe(Pending& pending) {
    pending.stage = Stage::Probing;
    const std::uint64_t ticket = pending.ticket;
    const std::string path = pending.request.path;  // an immediate answer may already take the entry away
    try {
        prober_.Start(path, [this, ticket](ProbeOutcome outcome) { arrived(ticket, std::move(outcome)); });
    } catch (const std::exception& error) {
        // A probe that cannot start is this file's refusal; the files behind it do not wait on it.
        ProbeOutcome refused;
        refused.reason = error.what();
        arrived(ticket, std::move(refused));
    }
}

void Adding::arrived(std::uint64_t ticket, ProbeOutcome outcome) {
    if (queue_.empty() || ticket < queue_.front().ticket || ticket > queue_.back().ticket) return;  // cancelled
    Pending& pending = queue_[static_cast<std::size_t>(ticket - queue_.front().ticket)];
    if (pending.stage != Stage::Probing) return;
    pending.outcome = std::move(outcome);
    pending.stage = Stage::Ready;
    commitReady();
}

void Adding::commitReady() {
    // One commit at a time: an answer or an arrival during a message box of this loop waits
    // for the loop to come back to it.
    if (committing_) return;
    committing_ = true;
    while (!queue_.empty()) {
        Pending& front = queue_.front();
        if (front.stage == Stage::Held && !playlist_.containsPath(front.request.path)) {
            // Its twin ahead of it was refused, so it needs a probe of its own after all.
            startProbe(front);
            continue;
        }
        if (front.stage == Stage::Probing) break;
        const Pending pending = std::move(front);
        queue_.pop_front();
        forget(pending.request.path);
        updateStatus();
        tolerant("adding a file", [&] { LoadThumb(pending.request, pending.outcome); });
        ++batchDone_;
    }
    // The files sent from outside are all in: what they had to say goes out in one box, once
    // the event loop has taken what else was sent at the same moment.
    if (queue_.empty() && !gathered_.empty() && !tellPosted_) {
        tellPosted_ = true;
        clock_.post([this] { tellGathered(); });
    }
    if (queue_.empty()) {
        batchTotal_ = batchDone_ = 0;
        commands_.setEnabled(kCancelKey, false);
        updateStatus();
    }
    committing_ = false;
}

void Adding::Cancel() {
    prober_.CancelAll();
    queue_.clear();
    queuedPaths_.clear();
    gathered_.clear();
    batchTotal_ = batchDone_ = 0;
    commands_.setEnabled(kCancelKey, false);
    updateStatus();
}

void Adding::forget(const std::string& path) {
    auto it = queuedPaths_.find(path);
    if (it != queuedPaths_.end() && --it->second == 0) queuedPaths_.erase(it);
}

void Adding::updateStatus() {
    std::string text;
    if (batchTotal_ > 1 && batchDone_ < batchTotal_)
        text = "Adding " + std::to_string(batchDone_ + 1) + " of " + std::to_string(batchTotal_) + "...";
    events_.update(status_, std::move(text), &PlayerListener::statusChanged);
}

void Adding::tell(const AddRequest& request, const common::RecordedMessages::Message& message) {
    if (request.fromOutside)
        gathered_.push_back(message);
    else
        messages_.showMessage(message.text, message.icon, message.caption);
}

void Adding::tellGathered() {
    tellPosted_ = false;
    // Files still on their way, or a commit in a box of its own: told when that one is done.
    if (!queue_.empty() || gathered_.empty() || committing_) return;
    // Files sent while the box waits for the user wait for it, and are told in the next one.
    committing_ = true;
    tolerant("telling about the files sent", [&] { showGathered(); });
    committing_ = false;
    commitReady();
}

void Adding::showGathered() {
    const std::vector<common::RecordedMessages::Message> told = std::exchange(gathered_, {});
    if (told.size() == 1) return messages_.showMessage(told[0].text, told[0].icon, told[0].caption);
    // One box for them all, as grave as the gravest of them (the icons are in rising order).
    std::string text;
    auto icon = common::MessageIcon::Information;
    for (std::size_t i = 0; i < told.size(); ++i) {
        icon = std::max(icon, told[i].icon);
        if (i < kMostListed) text += (i ? "\n\n" : "") + told[i].text;
    }
    if (told.size() > kMostListed) text += "\n\n... and " + std::to_string(told.size() - kMostListed) + " more.";
    messages_.showMessage(text, icon, kCaption);
}

void Adding::LoadThumb(const AddRequest& request, const ProbeOutcome& outcome) {
    if (playlist_.containsPath(request.path)) {
        tell(request, {AlreadyInPlaylistText(request.title), common::MessageIcon::Information, kCaption});
    } else {
        for (const auto& note : outcome.notes) tell(request, note);
        if (!outcome.ok) {
            tell(request, {probe::CannotOpenFileText(request.path, outcome.reason), common::MessageIcon::Exclamation,
                           kCaption});
            return;
        }
        playlist_.Append(request.title, outcome.picture, request.path, outcome.report);
    }
    const int last = playlist_.count() - 1;
    if (request.selectFirst && list_.SelectedItem() < 0) list_.setSelectedItem(0);
    if (request.forcePlay) {
        list_.setSelectedItem(last);
        host_.PlayItem(last, request.playOption);
    }
    if (list_.SelectedItem() < 0 && request.forcePlay) {
        list_.setSelectedItem(0);
        if (playlist_.count() <= 1) host_.PlayItem(0, request.playOption);
    }
    playlist_.BuildOrder();
}

}  // namespace korvel::core
