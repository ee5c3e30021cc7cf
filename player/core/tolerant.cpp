#include "player/core/tolerant.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCore, "korvel.core", QtInfoMsg)

namespace korvel::core {

void logSkippedStep(const char* step, const char* what) {
    qCWarning(lcCore).noquote() << "skipped" << step << "after an error:" << what;
}

}  // namespace korvel::core
