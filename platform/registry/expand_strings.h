#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::registry {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Replaces each %NAME% with the value of that environment variable, for data stored as an
// expandable string. As on Windows, a name that is not set (and a lone "%") stays as written.
std::string expandEnvironmentStrings(std::string_view text);
std::string expandEnvironmentStrings(std::string_view text, const EnvironmentLookup& lookup);

}  // namespace korvel::registry
