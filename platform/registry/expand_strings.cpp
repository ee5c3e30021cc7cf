/*
 * Copies text to a new string, replacing names between percent signs by what a lookup, by default
 * the process environment, returns.
 */
#include "platform/registry/expand_strings.h"

#include <cstdlib>

namespace korvel::registry {

std::string expandEnvironmentStrings(std::string_view text) {
    return expandEnvironmentStrings(text, [](const std::string& name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name.c_str())) return std::string(value);
        return std::nullopt;
    });
}

std::string expandEnvironmentStrings(std::string_view text, const EnvironmentLookup& lookup) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t open = text.find('%');
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(0, open));
        const std::string name(text.substr(open + 1, close - open - 1));
        // Two adjacent percent signs give an empty name, which counts as unset without asking the
        // lookup.
        const auto value = name.empty() ? std::nullopt : lookup(name);
        if (value) {
            // A value is not scanned again, so percent signs inside it stay.
            out += *value;
            text.remove_prefix(close + 1);
        } else {
            // Not a variable: keep the first "%" and let the second one start the next name.
            out += '%';
            out += name;
            // With only c set, to X, "%b%c%" leaves "%c%" here and ends as "%bX".
            text.remove_prefix(close);
        }
    }
    out.append(text);
    return out;
}

}  // namespace korvel::registry
