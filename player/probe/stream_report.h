#pragma once
// The text report of a probed file, shown for each playlist entry on request.

#include <string>

#include "player/probe/source.h"

namespace korvel::probe {

// "Widescreen (16:9)", "Normal (4:3)", "Panavision (2.21:1)", else the ratio to two decimals
// followed by ":1" ("1:1", "1.25:1").
std::string AspectName(float ratio);

// The report's lines joined with CR LF, without one at the end.
std::string StreamReport(const clsSource& source);

}  // namespace korvel::probe
