#pragma once
// The lines of a settings file ("Config.cfg", CR LF after every line) by their number from 1, for
// tests that read a value the player saved or set one before it starts.

#include "tests/support/temp_folder.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace korvel::test {

inline std::vector<std::string> ConfigLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    const std::string text = ReadBytes(file);
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Replaces the lines given by number and writes the file back.
inline void SetConfigLines(const std::filesystem::path& file, const std::map<std::size_t, std::string>& values) {
    std::vector<std::string> lines = ConfigLines(file);
    for (const auto& [line, value] : values) lines.at(line - 1) = value;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteBytes(file, text);
}

}  // namespace korvel::test
