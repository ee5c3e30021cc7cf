/*
 * Sends skipped steps and refused commands as warnings to one Qt logging category, whose debug
 * messages are off by default.
 */
#include "player/core/tolerant.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCore, "korvel.core", QtInfoMsg)

namespace korvel::core {

void logSkippedStep(const char* step, const char* what) {
    qCWarning(lcCore).noquote() << "skipped" << step << "after an error:" << what;
}

void logRefusedCommand(const char* why) { qCWarning(lcCore).noquote() << "refused a command:" << why; }

}  // namespace korvel::core
