/*
 * Turns a tree of KeyNodes into the store's line-based text and reads such text back. Writing
 * walks the tree depth first, building the escaped path in one shared string and appending each
 * key's line, its value lines and then its children. Reading goes line by line: a key line sets
 * the current key, and the value lines after it are stored there until the next key line. The two
 * directions mirror each other, so an escape or type word added to one needs its counterpart in
 * the other.
 */
#include "platform/registry/text_format.h"

#include "platform/registry/key_name.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace korvel::registry {
namespace {

// Escapes are written in upper case; hexValue takes either case, so hand-edited ones still read.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void appendHex(unsigned char c, std::string& out) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads two hex digits at `index`: "4A" gives 4 * 16 + 10 = 74. The result is empty when fewer
// than two characters remain, so callers may pass an index at the very end of the text.
std::optional<unsigned char> hexByte(std::string_view text, std::size_t index) {
    if (index + 2 > text.size()) return std::nullopt;
    const int high = hexValue(text[index]);
    const int low = hexValue(text[index + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

// Calls `plain` for each valid UTF-8 sequence and `single` for each byte that is not part of
// one, so both escapers agree on what counts as text.
template <typename Plain, typename Single>
void forEachSequence(std::string_view text, Plain plain, Single single) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        // A one-byte character also goes to `single`, with its flag true, because delimiters and
        // control bytes may need escaping. Length 0 marks an invalid byte: the flag is false and
        // the loop still moves on by one.
        if (length <= 1)
            single(static_cast<unsigned char>(text[i]), length == 1);
        else
            plain(text.substr(i, length));
        i += length == 0 ? 1 : length;
    }
}

void appendKeyName(std::string_view name, std::string& out) {
    forEachSequence(
        name, [&](std::string_view sequence) { out += sequence; },
        [&](unsigned char c, bool valid) {
            // Brackets delimit the key line and "%" starts an escape, so a key named "a[b" is
            // written as a%5Bb.
            if (!valid || isControl(c) || c == '%' || c == '[' || c == ']') {
                out += '%';
                appendHex(c, out);
            } else {
                out += static_cast<char>(c);
            }
        });
}

void appendQuoted(std::string_view text, std::string& out) {
    out += '"';
    forEachSequence(
        text, [&](std::string_view sequence) { out += sequence; },
        [&](unsigned char c, bool valid) {
            // 0x100 is above every byte value, so an invalid byte matches no case and falls
            // through to the hex form.
            switch (valid ? c : 0x100) {
            case '\\': out += "\\\\"; return;
            case '"': out += "\\\""; return;
            case '\n': out += "\\n"; return;
            case '\r': out += "\\r"; return;
            case '\t': out += "\\t"; return;
            default: break;
            }
            if (!valid || isControl(c)) {
                // Exactly two digits follow and the reader takes exactly two, so a hex digit in
                // the text behind is not swallowed: byte 1 and then "A" is written as \x01A.
                out += "\\x";
                appendHex(c, out);
            } else {
                out += static_cast<char>(c);
            }
        });
    out += '"';
}

// The words must be the ones parseValueLine accepts.
const char* typeWord(ValueType type) {
    return type == ValueType::ExpandString ? "expand_sz" : "sz";
}

// Writes the key and everything below it. `path` holds the key's own escaped path on entry and the
// same again on return, so one buffer serves the whole walk. A key without values still gets its
// line, which keeps empty keys in the file.
void appendKey(const KeyNode& key, std::string& path, std::string& out) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& [name, value] : key.values()) {
        if (name.empty())
            out += '@';
        else
            appendQuoted(name, out);
        out += " = ";
        out += typeWord(value.type);
        out += ' ';
        appendQuoted(value.data, out);
        out += '\n';
    }
    for (const KeyNode* child : key.children()) {
        const std::size_t mark = path.size();
        // The root's path is empty; a separator there would put an empty name in front of each
        // child.
        if (!path.empty()) path += '\\';
        appendKeyName(child->name(), path);
        appendKey(*child, path, out);
        // Drops the child's name again, so the next sibling is appended to this key's path and not
        // to its brother's.
        path.resize(mark);
    }
}

// Reads one line from left to right; every read fails softly so a bad line is just skipped.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    void skipSpaces() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    }
    bool atEnd() const { return pos_ == line_.size(); }
    bool take(char c) {
        if (pos_ >= line_.size() || line_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    std::string_view word() {
        const std::size_t start = pos_;
        while (pos_ < line_.size() && ((line_[pos_] >= 'a' && line_[pos_] <= 'z') || line_[pos_] == '_'))
            ++pos_;
        return line_.substr(start, pos_ - start);
    }
    // Undoes appendQuoted and leaves pos_ just past the closing quote. After a failure pos_ stays
    // where reading stopped, so the caller has to give up the whole line.
    std::optional<std::string> quoted() {
        if (!take('"')) return std::nullopt;
        std::string text;
        while (pos_ < line_.size()) {
            // Plain text up to the next quote or escape in one piece.
            const std::size_t special = std::min(line_.find_first_of("\"\\", pos_), line_.size());
            // With no quote or escape left, `special` is the line's length: the rest is taken and
            // the loop ends without a result.
            text.append(line_.substr(pos_, special - pos_));
            pos_ = special;
            if (pos_ == line_.size()) break;
            const char c = line_[pos_++];
            if (c == '"') return text;
            if (pos_ >= line_.size()) return std::nullopt;
            // An unknown escape refuses the whole string instead of guessing, so the caller learns
            // that the line was not understood.
            switch (line_[pos_++]) {
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'x': {
                const auto byte = hexByte(line_, pos_);
                if (!byte) return std::nullopt;
                text += static_cast<char>(*byte);
                pos_ += 2;
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;  // no closing quote: the line was cut short
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

// Undoes appendKeyName for one name. The name is checked after decoding, so an escape cannot bring
// in a byte that isValidKeyName would refuse in plain form.
std::optional<std::string> unescapeKeyName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        const auto byte = hexByte(text, i + 1);
        if (!byte) return std::nullopt;
        name += static_cast<char>(*byte);
        // Passes the two digits, and the loop's own step passes the "%": in a%5Bb, i goes from 1
        // to 3 and then to 4, the final "b".
        i += 2;
    }
    if (!isValidKeyName(name)) return std::nullopt;
    return name;
}

// Splits a key line into its names. An empty vector is the root, "[]", while an empty optional
// means that the line is bad.
std::optional<std::vector<std::string>> parseKeyLine(std::string_view line) {
    // The length check keeps a lone "[" or "]" out and makes the substr below valid.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    const std::string_view inner = line.substr(1, line.size() - 2);
    std::vector<std::string> names;
    if (inner.empty()) return names;
    std::size_t start = 0;
    while (true) {
        // The path is split before names are decoded, so only a literal backslash separates them.
        // For the last name `end` is npos, and substr cuts the oversized count to what is left.
        const std::size_t end = inner.find('\\', start);
        auto name = unescapeKeyName(inner.substr(start, end - start));
        // A path may have kMaxKeyDepth names and no more, which also bounds appendKey's recursion
        // for a tree read from a file.
        if (!name || names.size() == kMaxKeyDepth) return std::nullopt;
        names.push_back(std::move(*name));
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

struct ValueLine {
    std::string name;
    Value value;
};

// Accepts the form appendKey writes, with spaces and tabs optional around "=" and the type. "@"
// leaves the name empty, as a quoted empty name does, so both mean the default value.
std::optional<ValueLine> parseValueLine(std::string_view line) {
    LineReader reader(line);
    ValueLine parsed;
    if (!reader.take('@')) {
        auto name = reader.quoted();
        if (!name) return std::nullopt;
        parsed.name = std::move(*name);
    }
    reader.skipSpaces();
    if (!reader.take('=')) return std::nullopt;
    reader.skipSpaces();
    const std::string_view type = reader.word();
    if (type == "sz")
        parsed.value.type = ValueType::String;
    else if (type == "expand_sz")
        parsed.value.type = ValueType::ExpandString;
    else
        return std::nullopt;
    reader.skipSpaces();
    auto data = reader.quoted();
    reader.skipSpaces();
    // Anything behind the closing quote refuses the line, so text that would be lost on the next
    // save is reported.
    if (!data || !reader.atEnd()) return std::nullopt;
    parsed.value.data = std::move(*data);
    return parsed;
}

// Dropping "\r" lets files with CRLF line ends read normally. Spaces inside quotes are kept, as
// the closing quote shields them.
std::string_view trimmed(std::string_view line) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
    while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
    return line;
}

}  // namespace

KeyNode parseRegistryText(std::string_view text, bool* understood) {
    KeyNode root;
    KeyNode* current = nullptr;  // values before the first key line, or after a bad one, are dropped
    bool allUnderstood = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline is still parsed; removing all the remaining text then ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // Cleared first, so that after a bad key line the values that follow do not land in
            // the previous key.
            current = nullptr;
            if (const auto names = parseKeyLine(line)) {
                // A key line carries its full path, so each walk starts at the root and the order
                // of keys in the file does not matter.
                current = &root;
                for (const std::string& name : *names) current = &current->ensureChild(name);
            } else {
                allUnderstood = false;
            }
            continue;
        }
        auto parsed = (line.front() == '@' || line.front() == '"') ? parseValueLine(line) : std::nullopt;
        // A well-formed value with no current key is lost too, so it falls through and counts as
        // not understood.
        if (parsed && current) {
            current->setValue(parsed->name, std::move(parsed->value));
            continue;
        }
        allUnderstood = false;
        // A key line whose first byte was damaged still ends in ']', which no value line does:
        // its values belong to a key that could not be read, never to the key before it.
        if (line.back() == ']') current = nullptr;
    }
    if (understood) *understood = allUnderstood;
    return root;
}

// The title line starts with ";", so the reader skips it as a comment.
std::string formatRegistryText(const KeyNode& root, std::string_view title) {
    std::string out = "; Korvel registry: ";
    out += title;
    out += '\n';
    std::string path;
    // "[]" is written only when the root has values to hold. Otherwise its children are written
    // directly, each starting from an empty path.
    if (!root.values().empty()) {
        appendKey(root, path, out);
        return out;
    }
    for (const KeyNode* child : root.children()) {
        appendKeyName(child->name(), path);
        appendKey(*child, path, out);
        path.clear();
    }
    return out;
}

}  // namespace korvel::registry
