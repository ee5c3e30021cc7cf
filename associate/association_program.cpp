#include "associate/association_program.h"

#include "filetypes/file_types.h"

namespace korvel::associate {
namespace {

using filetypes::ClassDescription;
using filetypes::ClassName;
using filetypes::kTypeCount;
using registry::kClassesRoot;

const char* const kVerbs[] = {"open", "Add To Playlist"};

void registerClasses(filetypes::Associations& associations) {
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        const std::string icon = filetypes::IconFile(associations.iconFolder(), i);
        associations.RegisterVerb(ClassName(i), ClassDescription(i), "open", icon, "");
        associations.RegisterVerb(ClassName(i), ClassDescription(i), "Add To Playlist", icon, " *Add");
    }
}

}  // namespace

void AssociateAll(filetypes::Associations& associations, const AskQuestion& ask) {
    // A (default) can never hold "\x01": it stands for "missing".
    if (associations.ReadRegString(kClassesRoot, ClassName(0), "", "\x01") == "\x01") {
        registerClasses(associations);
    } else {
        std::string lost;
        for (std::size_t i = 0; i < kTypeCount; ++i)
            if (!associations.IsAssociated(filetypes::Extension(i), ClassName(i)))
                lost += " " + std::string(filetypes::FileTypes()[i].name) + " ";
        if (!lost.empty()) {
            if (!ask(std::string(kLostQuestion) + "\r\n" + lost)) return;
            registerClasses(associations);
        }
    }
    filetypes::Associations::Batch batch(associations);
    for (std::size_t i = 0; i < kTypeCount; ++i)
        associations.AssociateExtension(filetypes::Extension(i), ClassName(i));
}

void DeassociateAll(filetypes::Associations& associations) {
    {
        filetypes::Associations::Batch batch(associations);
        for (std::size_t i = 0; i < kTypeCount; ++i)
            associations.DeassociateExtension(filetypes::Extension(i), ClassName(i));
    }
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        const std::string progID = ClassName(i);
        for (const char* verb : kVerbs) {
            associations.WriteRegString(kClassesRoot, progID, "", ClassDescription(i));
            associations.DeleteRegKey(kClassesRoot, progID + "\\shell\\" + verb + "\\command");
            associations.DeleteRegKey(kClassesRoot, progID + "\\shell\\" + verb);
            associations.DeleteRegKey(kClassesRoot, progID + "\\shell");
            associations.DeleteRegKey(kClassesRoot, progID + "\\DefaultIcon");
        }
    }
}

void RunAssociationProgram(const std::string& argumentsText, filetypes::Associations& associations,
                           const AskQuestion& ask) {
    if (argumentsText == "/Associate")
        AssociateAll(associations, ask);
    else if (argumentsText == "/DeAssociate")
        DeassociateAll(associations);
}

}  // namespace korvel::associate
