/*
 * Points file extensions at per-type classes in the registry store, and gives the previous class
 * back when an association is removed. The type methods turn a table index into a class name, icon
 * and extension, and the extension methods swap the class and keep the old one beside it. Changes
 * to an extension end in notify(), which calls the desktop callback at once, or once at the end of
 * the outermost Batch. When that callback answers false, the associations made since the last
 * notification are undone through the same removal path.
 */
#include "filetypes/associations.h"

#include "filetypes/file_types.h"
#include "platform/registry/expand_strings.h"

#include <utility>

namespace korvel::filetypes {

using registry::Access;
using registry::Status;
using registry::Value;
using registry::ValueType;

Associations::Associations(registry::RegistryStore& store, std::string programPath,
                           std::string iconFolder, std::function<bool()> associationsChanged)
    : store_(store),
      programPath_(std::move(programPath)),
      iconFolder_(std::move(iconFolder)),
      associationsChanged_(std::move(associationsChanged)) {}

// The default stands in for a missing key and for a failed query alike, so callers cannot tell the
// two apart.
std::string Associations::ReadRegString(Key root, std::string_view key, std::string_view valueName,
                                        std::string_view defaultValue) const {
    Key open{};
    if (store_.openKey(root, key, Access::Read, open) != Status::Success) return std::string(defaultValue);
    Value value;
    const Status status = store_.queryValue(open, valueName, value);
    (void)store_.closeKey(open);
    if (status != Status::Success) return std::string(defaultValue);
    std::string text = value.type == ValueType::ExpandString
                           ? registry::expandEnvironmentStrings(value.data)
                           : std::move(value.data);
    // Stored data may carry a terminator or more after it. Cutting at the first NUL lets callers
    // compare plain text: "Korvel.wav\0" reads as "Korvel.wav".
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

void Associations::WriteRegString(Key root, std::string_view key, std::string_view valueName,
                                  std::string_view text) {
    Key open{};
    // Every start writes every class again: an unchanged value costs a read, not a write.
    if (store_.openKey(root, key, Access::Read, open) == Status::Success) {
        Value value;
        const Status status = store_.queryValue(open, valueName, value);
        (void)store_.closeKey(open);
        // The raw data and the type must both match. An ExpandString with the same characters is
        // still rewritten as a String, since it would read back expanded.
        if (status == Status::Success && value.type == ValueType::String && value.data == text) return;
    }
    if (store_.createKey(root, key, open) != Status::Success) return;
    (void)store_.setValue(open, valueName, ValueType::String, text);
    (void)store_.closeKey(open);
}

void Associations::DeleteRegValue(Key root, std::string_view key, std::string_view valueName) {
    Key open{};
    if (store_.openKey(root, key, Access::ReadWrite, open) != Status::Success) return;
    (void)store_.deleteValue(open, valueName);
    (void)store_.closeKey(open);
}

void Associations::DeleteRegKey(Key root, std::string_view key) { (void)store_.deleteKey(root, key); }

std::string Associations::OpenCommand() const { return QuoteProgram(programPath_) + " %1"; }

// AssociateType calls this twice for one class, with a different verb each time. The description
// and icon are the same in both calls, so the second pass finds them already stored.
void Associations::RegisterVerb(std::string_view progID, std::string_view description,
                                std::string_view verb, std::string_view iconFile,
                                std::string_view commandSuffix) {
    const std::string classKey(progID);
    const std::string verbKey = classKey + "\\shell\\" + std::string(verb);
    WriteRegString(registry::kClassesRoot, classKey, "", description);
    WriteRegString(registry::kClassesRoot, classKey + "\\shell", "", "");
    WriteRegString(registry::kClassesRoot, verbKey, "", "");
    WriteRegString(registry::kClassesRoot, verbKey + "\\command", "", OpenCommand() + std::string(commandSuffix));
    WriteRegString(registry::kClassesRoot, classKey + "\\DefaultIcon", "",
                   iconFile.empty() ? QuoteProgram(programPath_) : std::string(iconFile));
}

void Associations::AssociateType(std::int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kTypeCount) return;
    const auto i = static_cast<std::size_t>(index);
    const std::string progID = ClassName(i);
    const std::string description = ClassDescription(i);
    const std::string icon = IconFile(iconFolder_, i);
    RegisterVerb(progID, description, "open", icon, "");
    RegisterVerb(progID, description, "Add To Playlist", icon, " *Add");
    // The desktop opens the type with the application's entry.
    RegisterApplication();
    // Comes last because it may notify: by then the class, its verbs and the application key are
    // in the store for the callback to find.
    AssociateExtension(Extension(i), progID);
}

// Only the extension's link to the class is undone. The class key with its verbs and icon stays in
// the store.
void Associations::DeassociateType(std::int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kTypeCount) return;
    const auto i = static_cast<std::size_t>(index);
    DeassociateExtension(Extension(i), ClassName(i));
}

void Associations::RegisterApplication() {
    const std::string app(kApplicationKey);
    WriteRegString(registry::kClassesRoot, app + "\\shell\\open\\command", "", OpenCommand());
    WriteRegString(registry::kClassesRoot, app + "\\shell\\Add To Playlist\\command", "", OpenCommand() + " *Add");
    WriteRegString(registry::kClassesRoot, app + "\\DefaultIcon", "", ApplicationIconFile(iconFolder_));
}

void Associations::UnregisterApplication() {
    const std::string app(kApplicationKey);
    // Deepest keys come first, because a key that still has subkeys is not deleted. The closing ""
    // stands for the application key itself.
    for (const char* key : {"\\shell\\open\\command", "\\shell\\open", "\\shell\\Add To Playlist\\command",
                            "\\shell\\Add To Playlist", "\\shell", "\\DefaultIcon", ""})
        DeleteRegKey(registry::kClassesRoot, app + key);
    notify();
}

void Associations::ApplyAssociations(std::span<const std::int16_t> flags) {
    // Locals are destroyed in reverse order, so saveOnce ends first and this batch notifies after
    // it. Swapping the two declarations would call the desktop before the save.
    Batch batch(*this, true);
    // Saved once, before the batch above tells the desktop.
    registry::RegistryStore::Batch saveOnce(store_);
    RegisterApplication();
    // A span shorter than the table leaves the remaining types as they are.
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] != 0)
            AssociateType(static_cast<std::int16_t>(i));
        else
            DeassociateType(static_cast<std::int16_t>(i));
    }
}

bool Associations::IsAssociated(std::string_view extension, std::string_view progID) const {
    // A missing (default) never equals a class name: "\x01" cannot be one.
    return ReadRegString(registry::kClassesRoot, extension, "", "\x01") == progID;
}

void Associations::AssociateExtension(std::string_view extension, std::string_view progID) {
    // Without this check a second call would store progID itself as "OldAss", and the class to
    // give back would be lost.
    if (IsAssociated(extension, progID)) return;
    const std::string userKey = std::string(kFileExtsKey) + std::string(extension);
    // Read before the default is overwritten. If .mp3 held "Other.mp3", "OldAss" becomes
    // "Other.mp3" and the default "Korvel.mp3"; with no earlier class, "OldAss" is empty.
    const std::string previous = ReadRegString(registry::kClassesRoot, extension, "", "");
    WriteRegString(registry::kClassesRoot, extension, "OldAss", previous);
    WriteRegString(registry::kClassesRoot, extension, "", progID);
    const std::string previousProgID = ReadRegString(registry::kCurrentUser, userKey, "ProgID", "");
    WriteRegString(registry::kCurrentUser, userKey, "OldProgID", previousProgID);
    WriteRegString(registry::kCurrentUser, userKey, "ProgID", progID);
    newlyAssociated_.emplace_back(extension, progID);
    notify();
}

void Associations::DeassociateExtension(std::string_view extension, std::string_view progID) {
    // If another program has taken the extension since, its choice is left alone, and so are the
    // saved old values.
    if (!IsAssociated(extension, progID)) return;
    const std::string userKey = std::string(kFileExtsKey) + std::string(extension);
    // The saved class is read and written back before "OldAss" is deleted. When none was saved,
    // the default becomes an empty string.
    WriteRegString(registry::kClassesRoot, extension, "",
                   ReadRegString(registry::kClassesRoot, extension, "OldAss", ""));
    DeleteRegValue(registry::kClassesRoot, extension, "OldAss");
    WriteRegString(registry::kCurrentUser, userKey, "ProgID",
                   ReadRegString(registry::kCurrentUser, userKey, "OldProgID", ""));
    DeleteRegValue(registry::kCurrentUser, userKey, "OldProgID");
    notify();
}

std::string Associations::ExtensionProgID(std::string_view name) const {
    return ReadRegString(registry::kClassesRoot, "." + std::string(name), "", "-1");
}

void Associations::notify() {
    // Inside a batch a request only sets the flag, so many changes end in one callback. The list
    // of new associations keeps growing until then.
    if (batchDepth_ > 0) {
        notificationPending_ = true;
        return;
    }
    // The list moves to a local because the undo loop below re-enters notify(), which empties the
    // member. Success also drops it, so a later failure undoes only newer associations.
    auto associated = std::move(newlyAssociated_);
    newlyAssociated_.clear();
    if (!associationsChanged_ || associationsChanged_()) return;
    // The desktop could not follow: what was just associated is given back, quietly (the
    // desktop still opens those files as before).
    const auto callback = std::exchange(associationsChanged_, {});
    // Each removal calls notify() again. With the callback taken out, that call returns early
    // instead of asking the desktop again and recursing.
    for (const auto& [extension, progID] : associated) DeassociateExtension(extension, progID);
    associationsChanged_ = callback;
}

// Batches may nest: the depth counts them, and a recheck asked for by an inner one is kept for the
// outermost.
Associations::Batch::Batch(Associations& owner, bool recheck) : owner_(owner) {
    ++owner_.batchDepth_;
    if (recheck) owner_.notificationPending_ = true;
}

Associations::Batch::~Batch() {
    // The decrement comes first in the condition, so it happens on every path.
    if (--owner_.batchDepth_ > 0 || !owner_.notificationPending_) return;
    owner_.notificationPending_ = false;
    // The depth is 0 here, so notify() goes through to the callback instead of setting the flag
    // again.
    owner_.notify();
}

}  // namespace korvel::filetypes
