#include "player/common/number_format.h"

#include <cmath>
#include <cstdio>

namespace korvel::common {

std::string FormatSingle(double value) {
    if (std::isnan(value)) return "NaN";
    // Through float first: the value is a single-precision quantity and must print as one
    // (83.4f is 83.40000152..., which still prints as 83.4).
    const float single = static_cast<float>(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(single));
    std::string result = text;
    if (result == "-0") result = "0";
    return result;
}

}  // namespace korvel::common
