#pragma once
// Access keys of the menu bar's titles. A stored caption may mark more than one letter with "&"
// ("&Play&List"), and a menu bar gives a title only its first: Alt and that letter then open
// the earlier title that has it too, and the later title none. Shown, such a caption keeps the
// first marked letter that no earlier title has taken; the caption itself stays as stored.

#include <string>
#include <string_view>

namespace korvel::ui::menus {

// The caption as the menu bar shows it, given the access letters (upper case) earlier titles
// took; the letter it takes is added to taken.
std::string ShownCaption(std::string_view caption, std::string& taken);

}  // namespace korvel::ui::menus
