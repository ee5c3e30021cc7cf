#include "player/core/adding.h"

#include "player/core/tolerant.h"
#include "player/probe/media_probe.h"

namespace korvel::core {

Adding::Adding(Playlist& playlist, PlaylistControl& list, MediaProber& prober, common::MessagePort& messages,
               PlayerEvents& events, AddingHost& host)
    : playlist_(playlist), list_(list), prober_(prober), messages_(messages), events_(events), host_(host) {}

void Adding::setStatus(std::string text) { events_.update(status_, std::move(text), &PlayerListener::statusChanged); }

void Adding::Add(std::vector<AddRequest> requests) {
    batchTotal_ += static_cast<int>(requests.size());
    for (AddRequest& request : requests) queue_.push_back(std::move(request));
    if (busy_) return;  // the loop further up takes these in turn
    busy_ = true;
    while (!queue_.empty()) {
        const AddRequest request = std::move(queue_.front());
        queue_.pop_front();
        // Each probe keeps the window live; the count tells the user how far it has got.
        if (batchTotal_ > 1)
            setStatus("Adding " + std::to_string(batchDone_ + 1) + " of " + std::to_string(batchTotal_) + "...");
        tolerant("adding a file", [&] { LoadThumb(request.title, request.path, request.playOption, request.forcePlay); });
        ++batchDone_;
    }
    batchTotal_ = batchDone_ = 0;
    busy_ = false;
    setStatus("");
}

void Adding::LoadThumb(const std::string& FileTitle, const std::string& fileName, bool playOption, bool forcePlay) {
    if (playlist_.containsPath(fileName)) {
        messages_.showMessage("\"" + FileTitle + "\" is already in your playlist", common::MessageIcon::Information,
                              "Korvel");
    } else {
        const ProbeOutcome outcome = prober_.Probe(fileName);
        if (!outcome.ok) {
            messages_.showMessage(probe::CannotOpenFileText(fileName, outcome.reason), common::MessageIcon::Exclamation,
                                  "Korvel");
            return;
        }
        playlist_.Append(FileTitle, outcome.picture, fileName, outcome.report);
    }
    const int last = playlist_.count() - 1;
    if (forcePlay) {
        list_.setSelectedItem(last);
        host_.PlayItem(last, playOption);
    }
    if (list_.SelectedItem() < 0 && forcePlay) {
        list_.setSelectedItem(0);
        if (list_.Count() <= 1) host_.PlayItem(0, playOption);
    }
    playlist_.BuildOrder();
}

}  // namespace korvel::core
