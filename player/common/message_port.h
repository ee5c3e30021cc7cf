#pragma once
// Messages the probe shows the user: message boxes in the player, standard error in tools.

#include <string>
#include <vector>

namespace korvel::common {

enum class MessageIcon { Information, Exclamation, Critical };

class MessagePort {
public:
    virtual ~MessagePort() = default;
    virtual void showMessage(const std::string& text, MessageIcon icon, const std::string& caption) = 0;
};

struct RecordedMessages : MessagePort {
    struct Message {
        std::string text;
        MessageIcon icon;
        std::string caption;
    };
    std::vector<Message> shown;
    void showMessage(const std::string& text, MessageIcon icon, const std::string& caption) override {
        shown.push_back({text, icon, caption});
    }
};

}  // namespace korvel::common
