#pragma once
// Resuming files where they were left. A file stopped, closed or left for another entry more
// than 30 s in and more than 30 s before its end is remembered at that point; one left outside
// that span (played to the end, or barely begun) is forgotten. Playing it again starts there,
// and the status says so for a few seconds.

#include "platform/system/clock.h"
#include "player/core/events.h"
#include "player/core/position.h"
#include "player/core/resume_store.h"
#include "player/core/transport.h"

#include <string>

namespace korvel::core {

inline constexpr double kResumeMarginMs = 30000;
inline constexpr int kResumeNoticeMs = 5000;

// Whether a file left at timeMs of lengthMs is one to resume later.
bool WorthResuming(double timeMs, double lengthMs);
// "Resumed at 00:42:13 - press Home to start over".
std::string ResumeNotice(double timeMs);

class Resume : private PlayerListener {
public:
    // store: none resumes nothing (and keeps nothing).
    Resume(ResumeStore* store, const Position& position, const Transport& transport, sys::Clock& clock,
           PlayerEvents& events);
    ~Resume() override;

    // An entry starts: the one before it is left where it was; returns where the new one starts
    // (0: at its beginning). Discs and other locations are never resumed.
    double StartEntry(const std::string& path);
    // The player closes: the playing entry is left where it is.
    void Leave();
    // The playing entry starts over: the notice goes, and the entry is left at its beginning.
    void StartedOver();

    bool enabled() const { return store_ && store_->enabled(); }
    void setEnabled(bool enabled);
    // The status line's notice, "" when there is none.
    const std::string& notice() const { return notice_; }

private:
    void progressChanged() override;
    void positionJumped(double timeMs) override;
    void playbackStateChanged() override;
    void setNotice(const std::string& text);

    ResumeStore* store_;
    const Position& position_;
    const Transport& transport_;
    sys::Clock& clock_;
    PlayerEvents& events_;
    // The entry playing and where it was last seen; path "" once it was left.
    std::string path_;
    FileIdentity identity_;
    double timeMs_ = 0;
    double lengthMs_ = 0;
    std::string notice_;
    sys::Clock::TimerId noticeTimer_ = 0;
};

}  // namespace korvel::core
