#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "player/core/settings/settings_defaults.h"
#include "player/core/settings/settings_formatter.h"
#include "tests/support/temp_folder.h"

namespace korvel::core {

// Failures show the record as its lines, not as bytes.
inline void PrintTo(const Settings& settings, std::ostream* out) {
    std::string text = FormatSettings(settings);
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, " | ");
    *out << "[" << text << "]";
}

}  // namespace korvel::core

namespace korvel::core::testing {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The desktop the golden file was written for: 15 twips per pixel (96 DPI), 1920 x 1080.
inline SettingsDefaults GoldenDesktop() {
    return {"/home/u/Desktop", "/home/u/Pictures", 15.0, 15.0, 1920, 1080};
}

inline std::string GoldenDefaultsText() {
    return ReadBytes(std::filesystem::path(KORVEL_SETTINGS_GOLDEN_DIR) / "defaults_1920x1080_15tpp.cfg");
}

// The golden file's lines without their CR LF, to build variants line by line (index 0 = line 1).
inline std::vector<std::string> GoldenLines() {
    std::vector<std::string> lines;
    std::istringstream in(GoldenDefaultsText());
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
    return lines;
}

inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

}  // namespace korvel::core::testing
