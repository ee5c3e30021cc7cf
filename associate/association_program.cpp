/*
 * Carries out the two association commands on an Associations object and then brings the player's
 * settings file in line with the result. Associating writes the classes only if the first one is
 * missing or the user agrees to restore lost types, and then ties every extension to its class.
 * De-associating works the other way round: extensions are released first, then the verbs' keys
 * go. SetPlayerFlags reads the outcome back from the associations, so it belongs after either
 * command.
 */
#include "associate/association_program.h"

#include "filetypes/file_types.h"
#include "player/core/settings/settings_file.h"

#include <algorithm>

namespace korvel::associate {
namespace {

using filetypes::ClassDescription;
using filetypes::ClassName;
using filetypes::kTypeCount;
using registry::kClassesRoot;

// DeassociateAll deletes keys by these names, so they must match the verbs registerClasses writes;
// a verb added only there would keep its keys.
const char* const kVerbs[] = {"open", "Add To Playlist"};

void registerClasses(filetypes::Associations& associations) {
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        const std::string icon = filetypes::IconFile(associations.iconFolder(), i);
        associations.RegisterVerb(ClassName(i), ClassDescription(i), "open", icon, "");
        associations.RegisterVerb(ClassName(i), ClassDescription(i), "Add To Playlist", icon, " *Add");
    }
}

}  // namespace

// Only class 0 is probed, and it stands for all of them. A No returns before any class is
// registered or any extension tied.
bool AssociateAll(filetypes::Associations& associations, const AskQuestion& ask) {
    // A (default) can never hold "\x01": it stands for "missing".
    if (associations.ReadRegString(kClassesRoot, ClassName(0), "", "\x01") == "\x01") {
        registerClasses(associations);
    } else {
        // Types that share a MIME type are one choice on the desktop: one lost is all lost.
        std::string lost;
        // If types 2 and 5 share a MIME type and only 5 is lost, both names are listed, because
        // the check for 2 also looks at 5.
        for (std::size_t i = 0; i < kTypeCount; ++i) {
            const auto sharing = filetypes::TypesSharingMimeType(i);
            if (std::any_of(sharing.begin(), sharing.end(), [&](std::size_t j) {
                    return !associations.IsAssociated(filetypes::Extension(j), ClassName(j));
                }))
                lost += " " + std::string(filetypes::FileTypes()[i].name) + " ";
        }
        if (!lost.empty()) {
            if (!ask(std::string(kLostQuestion) + "\r\n" + lost)) return false;
            registerClasses(associations);
        }
    }
    // The desktop is checked against the store even when nothing changes here: it may have
    // drifted (a moved program folder, a mimeapps.list writable again).
    filetypes::Associations::Batch batch(associations, true);
    associations.RegisterApplication();
    for (std::size_t i = 0; i < kTypeCount; ++i)
        associations.AssociateExtension(filetypes::Extension(i), ClassName(i));
    return true;
}

void DeassociateAll(filetypes::Associations& associations) {
    {
        // The inner block ends this batch before the class keys below are touched.
        filetypes::Associations::Batch batch(associations);
        for (std::size_t i = 0; i < kTypeCount; ++i)
            associations.DeassociateExtension(filetypes::Extension(i), ClassName(i));
        associations.UnregisterApplication();
    }
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        const std::string progID = ClassName(i);
        for (const char* verb : kVerbs) {
            // The class key itself stays, with its description as default value, so a later
            // AssociateAll finds class 0 present and checks for lost types instead of registering
            // at once.
            associations.WriteRegString(kClassesRoot, progID, "", ClassDescription(i));
            // Keys go from the deepest up: command, verb, then shell. The shell delete comes round
            // again after the last verb, when neither verb's key should be left under it.
            associations.DeleteRegKey(kClassesRoot, progID + "\\shell\\" + verb + "\\command");
            associations.DeleteRegKey(kClassesRoot, progID + "\\shell\\" + verb);
            associations.DeleteRegKey(kClassesRoot, progID + "\\shell");
            associations.DeleteRegKey(kClassesRoot, progID + "\\DefaultIcon");
        }
    }
}

bool RunAssociationProgram(const std::string& argumentsText, filetypes::Associations& associations,
                           const AskQuestion& ask) {
    if (argumentsText == "/Associate") return AssociateAll(associations, ask);
    if (argumentsText != "/DeAssociate") return false;
    DeassociateAll(associations);
    return true;
}

void SetPlayerFlags(const std::filesystem::path& configFile, const filetypes::Associations& associations) {
    std::optional<core::Settings> settings = core::ReadSettingsFile(configFile);
    if (!settings) return;
    const auto before = settings->AssociationFlags;
    for (std::size_t i = 0; i < kTypeCount; ++i)
        settings->AssociationFlags[i] = associations.IsAssociated(filetypes::Extension(i), ClassName(i)) ? 1 : 0;
    // The file is rewritten only if a flag changed; a failed write is ignored and leaves the
    // associations as they are.
    if (settings->AssociationFlags != before) (void)core::WriteSettingsFile(configFile, *settings);
}

}  // namespace korvel::associate
