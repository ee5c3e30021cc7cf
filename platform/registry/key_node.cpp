#include "platform/registry/key_node.h"

#include "platform/registry/key_name.h"

#include <algorithm>

namespace korvel::registry {

KeyNode* KeyNode::child(std::string_view name) {
    const auto found = children_.find(foldCase(name));
    return found == children_.end() ? nullptr : found->second.get();
}

const KeyNode* KeyNode::child(std::string_view name) const {
    return const_cast<KeyNode*>(this)->child(name);
}

KeyNode& KeyNode::ensureChild(std::string_view name) {
    auto& slot = children_[foldCase(name)];
    if (!slot) slot = std::make_unique<KeyNode>(std::string(name));
    return *slot;
}

bool KeyNode::removeChild(std::string_view name) {
    return children_.erase(foldCase(name)) > 0;
}

std::vector<const KeyNode*> KeyNode::children() const {
    std::vector<const KeyNode*> list;
    list.reserve(children_.size());
    for (const auto& [folded, node] : children_) list.push_back(node.get());
    return list;
}

KeyNode::Values::iterator KeyNode::findValue(std::string_view name) {
    const std::string folded = foldCase(name);
    return std::find_if(values_.begin(), values_.end(),
                        [&](const auto& entry) { return foldCase(entry.first) == folded; });
}

const Value* KeyNode::value(std::string_view name) const {
    const auto found = const_cast<KeyNode*>(this)->findValue(name);
    return found == values_.end() ? nullptr : &found->second;
}

void KeyNode::setValue(std::string_view name, Value value) {
    if (const auto found = findValue(name); found != values_.end())
        found->second = std::move(value);
    else
        values_.emplace_back(std::string(name), std::move(value));
}

bool KeyNode::removeValue(std::string_view name) {
    const auto found = findValue(name);
    if (found == values_.end()) return false;
    values_.erase(found);
    return true;
}

}  // namespace korvel::registry
