// korvel-keylist: the key list of the help page and of the README, made from the command table
// at build time, so the lists say what the keys do and never drift from it.
//   korvel-keylist html TEMPLATE OUTPUT   writes TEMPLATE with its line "@KEY_ROWS@" as table rows
//   korvel-keylist markdown               prints the README's table
//   korvel-keylist check README           fails when the README's table is not the one made here

#include "player/core/command_table.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvel::core::CommandDescriptor;

constexpr const char* kRowsMarker = "@KEY_ROWS@";
constexpr const char* kReadmeStart = "<!-- keys: made by korvel-keylist from the command table -->";
constexpr const char* kReadmeEnd = "<!-- end of keys -->";

// A command's keys: the menu bar's accelerator first, then its further keys.
std::vector<std::string> keysOf(const CommandDescriptor& row) {
    std::vector<std::string> keys;
    if (!row.shortcut.empty()) keys.emplace_back(row.shortcut);
    std::istringstream further{std::string(row.keys)};
    for (std::string key; further >> key;) keys.push_back(key);
    return keys;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

template <typename Row>
std::string rows(Row&& row) {
    std::string out;
    for (const CommandDescriptor& command : korvel::core::CommandTable()) {
        const std::vector<std::string> keys = keysOf(command);
        if (!command.help.empty() && !keys.empty()) out += row(keys, command.help);
    }
    return out;
}

std::string htmlRows() {
    return rows([](const std::vector<std::string>& keys, std::string_view help) {
        std::string cell;
        for (const std::string& key : keys) cell += (cell.empty() ? "" : ", ") + ("<kbd>" + escaped(key) + "</kbd>");
        return "  <tr><td>" + cell + "</td><td>" + escaped(help) + "</td></tr>\n";
    });
}

std::string markdown() {
    return "| Key | What it does |\n|---|---|\n" + rows([](const std::vector<std::string>& keys, std::string_view help) {
               std::string cell;
               for (const std::string& key : keys) cell += (cell.empty() ? "" : ", ") + ("`" + key + "`");
               return "| " + cell + " | " + std::string(help) + " |\n";
           });
}

bool read(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "markdown" && argc == 2) {
        std::cout << markdown();
        return 0;
    }
    if (mode == "html" && argc == 4) {
        std::string page;
        const std::size_t at = read(argv[2], page) ? page.find(kRowsMarker) : std::string::npos;
        if (at == std::string::npos) {
            std::cerr << "korvel-keylist: " << argv[2] << " has no line " << kRowsMarker << "\n";
            return 1;
        }
        const std::size_t lineStart = page.rfind('\n', at) + 1;
        page.replace(lineStart, page.find('\n', at) + 1 - lineStart, htmlRows());
        std::ofstream out(argv[3], std::ios::binary);
        out << page;
        return out ? 0 : 1;
    }
    if (mode == "check" && argc == 3) {
        std::string readme;
        const std::size_t start = read(argv[2], readme) ? readme.find(kReadmeStart) : std::string::npos;
        const std::size_t end = readme.find(kReadmeEnd);
        if (start == std::string::npos || end == std::string::npos || end < start) {
            std::cerr << "korvel-keylist: " << argv[2] << " has no key list between its markers\n";
            return 1;
        }
        const std::size_t body = start + std::string(kReadmeStart).size() + 1;
        if (readme.substr(body, end - body) == markdown()) return 0;
        std::cerr << "korvel-keylist: the key list of " << argv[2] << " is not the command table's; put this there:\n"
                  << markdown();
        return 1;
    }
    std::cerr << "usage: korvel-keylist html TEMPLATE OUTPUT | markdown | check README\n";
    return 2;
}
