#pragma once
// The rules around the open-file dialog: its filter, and how its result text becomes files.
// The result text keeps the classic form: one full path, or the folder followed by the chosen
// names, NUL-separated.

#include <string>
#include <utility>
#include <vector>

namespace korvel::core {

// "All Supported Formats|*.wav;*.flv;...|WAV|*.wav|..."
std::string OpenFilesFilter();

// The media dialog's filter: "All Media Files|..." with every type the player plays, then the
// filter above, then each further type ("FLAC|*.flac", ...).
std::string MediaFilesFilter();

// The playlist dialogs' filter.
std::string PlaylistFilesFilter();

// The filter as toolkit name filters: "All Supported Formats (*.wav *.flv ...)", "WAV (*.wav)", ...
std::vector<std::string> NameFilters(const std::string& filter);

struct DialogFile {
    std::string name;
    std::string fullPath;
};
std::vector<DialogFile> SplitDialogSelection(const std::string& result);

// The result text for a list of chosen full paths: one path, or folder NUL name NUL name...
std::string DialogResultText(const std::vector<std::string>& chosenPaths);

// The folder the next dialog opens in: the result's text before its last "/".
std::string FolderOfDialogResult(const std::string& result);

}  // namespace korvel::core
