/*
 * Turns a settings record into the text of the settings file, and tells beforehand whether that
 * text would read back unchanged. Both walk the field table in file order and share NeedsQuotes,
 * so the check and the writing agree on which strings are quoted. FormatSettings checks nothing
 * itself, so FirstUnstorableField has to be asked first.
 */
#include "player/core/settings/settings_formatter.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "player/core/settings/settings_fields.h"
#include "player/core/settings/settings_parser.h"

namespace korvel::core {
namespace {

// Trailing blanks need no quotes, because the parser keeps a string's text up to the end of its
// field.
bool NeedsQuotes(std::string_view text) {
    return text.find(',') != std::string_view::npos ||
           (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '"'));
}

bool IsStorable(std::string_view text) {
    const bool controlBytes = std::any_of(
        text.begin(), text.end(), [](char c) { return c != '\t' && static_cast<unsigned char>(c) < 0x20; });
    if (controlBytes) return false;
    if (!NeedsQuotes(text)) return text.size() <= kMaxFieldBytes;
    // Quotes inside quotes cannot be escaped: a"b is stored bare, but a,"b is refused. The two
    // added quotes count towards the cap, which leaves 8190 bytes for the text.
    return text.find('"') == std::string_view::npos && text.size() + 2 <= kMaxFieldBytes;
}

void AppendField(std::string& out, const std::string& text) {
    if (NeedsQuotes(text)) {
        out += '"';
        out += text;
        out += '"';
    } else {
        out += text;
    }
}

void AppendField(std::string& out, std::int32_t number) {
    if (number >= 0) out += ' ';
    out += std::to_string(number);
    out += ' ';
}

}  // namespace

std::string FormatSettings(const Settings& settings) {
    std::string out;
    for (const SettingsField& field : kSettingsFields) {
        VisitField(settings, field, [&](const auto& value) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>)
                AppendField(out, value);
            else
                AppendField(out, static_cast<std::int32_t>(value));
        });
        out += "\r\n";
    }
    return out;
}

std::optional<std::string_view> FirstUnstorableField(const Settings& settings) {
    for (const SettingsField& field : kSettingsFields) {
        const bool storable = VisitField(settings, field, [](const auto& value) {
            // Only strings can fail: the longest number, -2147483648 with its trailing blank,
            // takes 12 bytes.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>)
                return IsStorable(value);
            else
                return true;
        });
        if (!storable) return field.name;
    }
    return std::nullopt;
}

}  // namespace korvel::core
