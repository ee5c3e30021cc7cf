#pragma once
// How the player writes numbers for people and for tool command lines: single precision, up to
// 7 significant digits, no trailing zeros, "." as the decimal separator, a whole number without
// a point ("6", "0.2", "83.4", "1.333333").

#include <string>

namespace korvel::common {

std::string FormatSingle(double value);

}  // namespace korvel::common
