/*
 * Reads the settings text byte by byte into a record, all or nothing. ParseSettings walks the
 * field table; for each entry ReadField cuts the next field out of the source, and the slot's type
 * decides whether it is checked as plain text or parsed as a number. The source's position is the
 * only state carried from field to field, so a value belongs to a setting purely by its place in
 * the file.
 */
#include "player/core/settings/settings_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "player/core/settings/settings_fields.h"

namespace korvel::core {
namespace {

constexpr int kEnd = ByteSource::kEndOfInput;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
// The end of input counts too, so the last field needs no line break.
bool EndsLine(int c) { return c == kEnd || c == '\r' || c == '\n'; }
bool EndsField(int c) { return c == ',' || EndsLine(c); }

class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    int Next() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : kEnd; }
    int Peek() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : kEnd; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// One field's text, its delimiter consumed. nullopt when the input ended before the field
// began (too few fields) or the field is longer than the cap.
std::optional<std::string> ReadField(ByteSource& in, bool quotesAllowed) {
    // An empty line is still a field: a string takes it as empty text, while a number fails on it
    // later.
    if (in.Peek() == kEnd) return std::nullopt;
    std::string text;
    std::size_t length = 0;
    auto take = [&]() -> int {  // counts every byte of the line, a comma that ends the field too
        const int c = in.Next();
        if (!EndsLine(c)) ++length;
        return c;
    };

    int c = take();
    while (IsBlank(c) && length <= kMaxFieldBytes) c = take();
    if (quotesAllowed && c == '"') {
        // A missing closing quote is accepted; the text then runs to the line end, commas
        // included.
        for (c = take(); c != '"' && !EndsLine(c) && length <= kMaxFieldBytes; c = take())
            text.push_back(static_cast<char>(c));
        while (!EndsField(c) && length <= kMaxFieldBytes) c = take();  // after the closing quote
    } else {
        for (; !EndsField(c) && length <= kMaxFieldBytes; c = take()) text.push_back(static_cast<char>(c));
    }
    // The comma that ends a field was counted but is not part of it. Bare text of 8192 bytes and a
    // comma gives 8193 - 1, which passes; one byte more is refused.
    if (length - (c == ',' ? 1 : 0) > kMaxFieldBytes) return std::nullopt;
    // CR LF is one line end; an LF left behind would read as an extra empty field and shift the
    // ones after it.
    if (c == '\r' && in.Peek() == '\n') in.Next();
    return text;
}

std::optional<std::int32_t> ParseInteger(std::string_view text, std::int32_t min, std::int32_t max) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no '+'. A second sign, as in "+-5",
    // then fails the digit check.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;  // more digits than this holds are out of every field's range anyway
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
    if (negative) value = -value;
    // Tested after the sign is applied, so a 16-bit field takes -32768 but refuses 32768 instead
    // of wrapping it in the cast.
    if (value < min || value > max) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Control bytes mean binary data, not a folder or a prefix (tabs are ordinary text).
bool IsPlainText(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return c != '\t' && static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::optional<Settings> ParseSettings(ByteSource& source) {
    Settings settings;
    for (const SettingsField& field : kSettingsFields) {
        // Quotes are special only in string fields; around a number they stay in the text and make
        // ParseInteger fail.
        const std::optional<std::string> text = ReadField(source, field.kind() == FieldKind::String);
        if (!text) return std::nullopt;
        const bool stored = VisitField(settings, field, [&](auto& slot) {
            using Slot = std::remove_reference_t<decltype(slot)>;
            if constexpr (std::is_same_v<Slot, std::string>) {
                if (!IsPlainText(*text)) return false;
                slot = *text;
            } else {
                const auto value =
                    ParseInteger(*text, std::numeric_limits<Slot>::min(), std::numeric_limits<Slot>::max());
                if (!value) return false;
                slot = static_cast<Slot>(*value);
            }
            return true;
        });
        if (!stored) return std::nullopt;
    }
    return settings;
}

std::optional<Settings> ParseSettings(std::string_view text) {
    TextSource source(text);
    return ParseSettings(source);
}

}  // namespace korvel::core
