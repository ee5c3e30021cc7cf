#pragma once
// What `associate` does with its command line: "/Associate" registers the player's classes and
// makes it the opener of every file type, "/DeAssociate" gives every type back and removes the
// verbs. Anything else, in any other letter case too, does nothing.

#include "filetypes/associations.h"

#include <functional>
#include <string>

namespace korvel::associate {

// Asks the question (Yes / No); true for Yes.
using AskQuestion = std::function<bool(const std::string& question)>;

inline constexpr const char* kLostQuestion =
    "The following image types are no more associated with Korvel, Do you want to associate them now?";

// argumentsText: the arguments joined by single blanks.
void RunAssociationProgram(const std::string& argumentsText, filetypes::Associations& associations,
                           const AskQuestion& ask);

void AssociateAll(filetypes::Associations& associations, const AskQuestion& ask);
void DeassociateAll(filetypes::Associations& associations);

}  // namespace korvel::associate
