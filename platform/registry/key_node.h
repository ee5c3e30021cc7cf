#pragma once

#include "platform/registry/value.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::registry {

// One key of a root's tree, in memory. Names keep the case they were first written with and
// are found without regard to case. Subkeys are ordered by their folded names (so listings and
// files are stable); values keep the order they were first written in. Names are folded once,
// when they are stored, so a key of many values reads and fills in time linear in its size.
class KeyNode {
public:
    explicit KeyNode(std::string name = {}) : name_(std::move(name)) {}
    KeyNode(KeyNode&&) noexcept = default;
    KeyNode& operator=(KeyNode&&) noexcept = default;

    const std::string& name() const { return name_; }

    KeyNode* child(std::string_view name);
    const KeyNode* child(std::string_view name) const;
    // The existing child of that name, or a new one.
    KeyNode& ensureChild(std::string_view name);
    bool removeChild(std::string_view name);
    std::size_t childCount() const { return children_.size(); }
    std::vector<const KeyNode*> children() const;

    const Value* value(std::string_view name) const;
    // An existing value keeps the case of its name and its place.
    void setValue(std::string_view name, Value value);
    bool removeValue(std::string_view name);
    const std::vector<std::pair<std::string, Value>>& values() const { return values_; }

private:
    std::string name_;
    std::map<std::string, std::unique_ptr<KeyNode>> children_;  // by folded name
    std::vector<std::pair<std::string, Value>> values_;
    // folded name -> place in values_; ordered rather than hashed, so that no crafted set of
    // names can make lookups slow
    std::map<std::string, std::size_t> valueIndex_;
};

}  // namespace korvel::registry
