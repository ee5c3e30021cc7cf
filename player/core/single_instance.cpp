#include "player/core/single_instance.h"

#include <charconv>

namespace korvel::core {

std::int32_t HandleFromText(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

InstanceRecords ReadInstanceRecords(const sys::KeyValueStore& store) {
    return {store.get(kInstanceSection, kCommandBoxKey, "-1"), store.get(kInstanceSection, kCheckBoxKey, "")};
}

bool WriteInstanceRecords(sys::KeyValueStore& store, const InstanceChannel& channel) {
    const bool first = store.set(kInstanceSection, kCommandBoxKey, std::to_string(channel.commandBox()));
    const bool second = store.set(kInstanceSection, kCheckBoxKey, std::to_string(channel.checkBox()));
    return first && second;
}

InstanceDecision DecideSingleInstance(const InstanceRecords& records, int useNewInstance,
                                      const CommandLine& commandLine, bool fileUsable,
                                      InstanceChannel& channel) {
    if (records.commandBox == "-1" || useNewInstance != 0) return InstanceDecision::ContinueAlone;

    // A bare start only asks whether someone answers.
    if (commandLine.raw.empty()) {
        return channel.sendText(HandleFromText(records.checkBox), "Hello") != 0 ? InstanceDecision::End
                                                                                : InstanceDecision::Continue;
    }
    if (!channel.isWindow(HandleFromText(records.checkBox))) return InstanceDecision::Continue;
    // The running player works in a folder of its own: a relative name would name another file
    // there, so only an absolute one is handed over.
    if (!fileUsable || !commandLine.startupFile.starts_with('/')) return InstanceDecision::End;
    // When the running player vanished between the check and the send, the file would be lost:
    // this start takes over instead.
    return channel.sendText(HandleFromText(records.commandBox), commandLine.raw) != 0
               ? InstanceDecision::End
               : InstanceDecision::Continue;
}

}  // namespace korvel::core
