/*
 * Keeps a key's subkeys in a map and its values in a list with an index beside it. Lookups fold
 * the name first, so the maps are searched by folded names while nodes and list entries keep the
 * written spelling. The index must match the places in the list after each change.
 */
#include "platform/registry/key_node.h"

#include "platform/registry/key_name.h"

#include <cstddef>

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

// The pointer goes into the value list, so setting or removing values can invalidate it.
const Value* KeyNode::value(std::string_view name) const {
    const auto found = valueIndex_.find(foldCase(name));
    return found == valueIndex_.end() ? nullptr : &values_[found->second].second;
}

void KeyNode::setValue(std::string_view name, Value value) {
    // The current size is the place a new value will take, so it is read before the append.
    const auto [slot, added] = valueIndex_.try_emplace(foldCase(name), values_.size());
    if (added)
        values_.emplace_back(std::string(name), std::move(value));
    else
        values_[slot->second].second = std::move(value);
}

bool KeyNode::removeValue(std::string_view name) {
    const auto found = valueIndex_.find(foldCase(name));
    if (found == valueIndex_.end()) return false;
    const std::size_t place = found->second;
    valueIndex_.erase(found);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(place));
    // Values behind the gap moved down by one: removing place 1 of three turns index 2 into 1.
    for (auto& [folded, index] : valueIndex_)
        if (index > place) --index;
    return true;
}

}  // namespace korvel::registry
