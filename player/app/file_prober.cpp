/*
 * Runs the media probe on one file and copies the result out of the probe's context: report and
 * picture on success, the reason on failure.
 */
#include "player/app/file_prober.h"

namespace korvel::app {

core::ProbeOutcome FileProber::Probe(const std::string& path) {
    probe::clsSource source;
    core::ProbeOutcome outcome;
    outcome.ok = probe_.GetVideoInformation(path, source);
    const probe::ProbeContext& ctx = probe_.context();
    if (outcome.ok) {
        outcome.report = ctx.streamReport;
        outcome.picture = ctx.entryPicture;
    } else {
        outcome.reason = ctx.failureReason;
    }
    return outcome;
}

}  // namespace korvel::app
