#pragma once
// One player per user: the records naming the running player's hidden text boxes, and the
// decision a new start takes from them.

#include "platform/system/key_value_store.h"
#include "player/core/command_line.h"

#include <cstdint>
#include <string>

namespace korvel::core {

inline constexpr const char* kApplicationTitle = "Lindqvar Korvel";
inline constexpr const char* kInstanceSection = "Setting";
inline constexpr const char* kCommandBoxKey = "txtHwnd";   // txtCommand: receives a file
inline constexpr const char* kCheckBoxKey = "txtHwnd1";    // txtCheckInstance: receives "Hello"

// How a start reaches the running player: its two hidden text boxes and the text hand-over.
class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;
    virtual std::int32_t commandBox() const = 0;  // this player's txtCommand
    virtual std::int32_t checkBox() const = 0;    // this player's txtCheckInstance
    virtual bool isWindow(std::int32_t handle) const = 0;
    // The set-text message to a window of the running player; 0 when it did not arrive.
    virtual std::intptr_t sendText(std::int32_t handle, const std::string& text) = 0;
    // Empties this player's txtCommand once its text was taken.
    virtual void clearCommandText() = 0;
    // The lock that makes the decision and the writing of the records one step across processes.
    virtual bool lock() = 0;
    virtual void unlock() = 0;
};

struct InstanceRecords {
    std::string commandBox = "-1";
    std::string checkBox;
};
InstanceRecords ReadInstanceRecords(const sys::KeyValueStore& store);
bool WriteInstanceRecords(sys::KeyValueStore& store, const InstanceChannel& channel);

enum class InstanceDecision {
    Continue,      // this start becomes the running player
    ContinueAlone, // no other player counts (none recorded, or a new instance per file)
    End,           // another player runs: this start ends (after handing its file over)
};

// fileUsable: the start-up file exists and is a supported media file. What is handed over is
// commandLine.raw, and only when the start-up file is absolute.
InstanceDecision DecideSingleInstance(const InstanceRecords& records, int useNewInstance,
                                      const CommandLine& commandLine, bool fileUsable,
                                      InstanceChannel& channel);

// A window handle written as decimal text; 0 for anything else.
std::int32_t HandleFromText(const std::string& text);

}  // namespace korvel::core
