#pragma once
// What `associate` does with its command line: "/Associate" registers the player's classes and
// makes it the opener of every file type, "/DeAssociate" gives every type back and removes the
// verbs. Anything else, in any other letter case too, does nothing.

#include "filetypes/associations.h"

#include <filesystem>
#include <functional>
#include <string>

namespace korvel::associate {

// Asks the question (Yes / No); true for Yes.
using AskQuestion = std::function<bool(const std::string& question)>;

inline constexpr const char* kLostQuestion =
    "The following image types are no more associated with Korvel, Do you want to associate them now?";

// argumentsText: the arguments joined by single blanks. True when it associated or de-associated
// (false for other arguments and for No to the question).
bool RunAssociationProgram(const std::string& argumentsText, filetypes::Associations& associations,
                           const AskQuestion& ask);

bool AssociateAll(filetypes::Associations& associations, const AskQuestion& ask);
void DeassociateAll(filetypes::Associations& associations);

// The player applies its settings' association flags at every start: after a run they are set to
// what the store holds now, so that the next start confirms the run instead of undoing it. Only
// a settings file that exists and reads is changed.
void SetPlayerFlags(const std::filesystem::path& configFile, const filetypes::Associations& associations);

}  // namespace korvel::associate
