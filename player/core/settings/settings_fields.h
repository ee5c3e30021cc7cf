#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "player/core/settings/settings.h"

namespace korvel::core {

inline constexpr std::size_t kSettingsLineCount = 46;

enum class FieldKind { String, Int16, Int32 };

// One entry of Settings::AssociationFlags (a member pointer cannot name an array element).
struct AssociationFlagIndex {
    std::size_t index;
};

// Where a field lives in the record; its type is the field's kind, so the two cannot disagree.
using FieldMember = std::variant<std::string Settings::*, std::int16_t Settings::*, std::int32_t Settings::*,
                                 AssociationFlagIndex>;

// Defaults that depend on the desktop the player runs on (see SettingsDefaults).
enum class DerivedDefault {
    DesktopFolder,
    PicturesFolder,
    CentredLeft,    // centred on the screen horizontally
    CentredTop,     // centred vertically
    StartupWidth,   // 388 pixels in twips
    StartupHeight,  // 515 pixels in twips
};

using FieldDefault = std::variant<std::string_view, std::int32_t, DerivedDefault>;

struct SettingsField {
    std::string_view name;
    FieldMember member;
    FieldDefault defaultValue;

    constexpr FieldKind kind() const {
        if (std::holds_alternative<std::string Settings::*>(member)) return FieldKind::String;
        if (std::holds_alternative<std::int32_t Settings::*>(member)) return FieldKind::Int32;
        return FieldKind::Int16;
    }
};

constexpr SettingsField AssociationFlagField(std::size_t index) {
    return {"AssociationFlags", AssociationFlagIndex{index}, 0};
}

// The one declaration of "Config.cfg": its lines in file order, each with its name, its place
// in the record (hence its type) and its default. Reading, writing and the defaults all walk
// this table.
inline constexpr std::array<SettingsField, kSettingsLineCount> kSettingsFields{{
    {"Language", &Settings::Language, "English"},
    {"DefaultFolder", &Settings::DefaultFolder, DerivedDefault::DesktopFolder},
    {"PlayMode", &Settings::PlayMode, 1},
    {"RepeatMode", &Settings::RepeatMode, 2},
    {"AlwaysOnTop", &Settings::AlwaysOnTop, 0},
    {"TitleDisplay", &Settings::TitleDisplay, 1},
    {"KeepHistory", &Settings::KeepHistory, 0},
    {"LaunchFiles", &Settings::LaunchFiles, 0},
    {"RememberLastPos", &Settings::RememberLastPos, 0},
    {"RememberLastSize", &Settings::RememberLastSize, 0},
    {"UseNewInstance", &Settings::UseNewInstance, 0},
    {"DisableScreenSaver", &Settings::DisableScreenSaver, 1},
    {"ShowIn", &Settings::ShowIn, 0},
    {"SnapshotFolder", &Settings::SnapshotFolder, DerivedDefault::PicturesFolder},
    {"SnapshotPrefix", &Settings::SnapshotPrefix, "IMG_"},
    {"SnapshotPreview", &Settings::SnapshotPreview, 1},
    {"SnapshotFormat", &Settings::SnapshotFormat, 0},
    AssociationFlagField(0),
    AssociationFlagField(1),
    AssociationFlagField(2),
    AssociationFlagField(3),
    AssociationFlagField(4),
    AssociationFlagField(5),
    AssociationFlagField(6),
    AssociationFlagField(7),
    AssociationFlagField(8),
    AssociationFlagField(9),
    AssociationFlagField(10),
    AssociationFlagField(11),
    AssociationFlagField(12),
    AssociationFlagField(13),
    AssociationFlagField(14),
    AssociationFlagField(15),
    AssociationFlagField(16),
    AssociationFlagField(17),
    AssociationFlagField(18),
    AssociationFlagField(19),
    AssociationFlagField(20),
    AssociationFlagField(21),
    AssociationFlagField(22),
    AssociationFlagField(23),
    {"WindowLeft", &Settings::WindowLeft, DerivedDefault::CentredLeft},
    {"WindowTop", &Settings::WindowTop, DerivedDefault::CentredTop},
    {"WindowWidth", &Settings::WindowWidth, DerivedDefault::StartupWidth},
    {"WindowHeight", &Settings::WindowHeight, DerivedDefault::StartupHeight},
    {"PlaylistPosition", &Settings::PlaylistPosition, 0},
}};

// Calls visit(value) with the field's storage in the record: std::string&, std::int16_t& or
// std::int32_t& (const references for a const record).
template <class Record, class Visitor>
decltype(auto) VisitField(Record& record, const SettingsField& field, Visitor&& visit) {
    static_assert(std::is_same_v<std::remove_const_t<Record>, Settings>);
    return std::visit(
        [&](auto member) -> decltype(auto) {
            if constexpr (std::is_same_v<decltype(member), AssociationFlagIndex>)
                return visit(record.AssociationFlags[member.index]);
            else
                return visit(record.*member);
        },
        field.member);
}

namespace detail {
// holds_alternative/get rather than get_if: comparing addresses is not a constant expression
// under the address sanitizer.
constexpr bool DefaultFitsKind(const SettingsField& field) {
    if (std::holds_alternative<DerivedDefault>(field.defaultValue)) {
        const DerivedDefault derived = std::get<DerivedDefault>(field.defaultValue);
        const bool folder = derived == DerivedDefault::DesktopFolder || derived == DerivedDefault::PicturesFolder;
        return folder == (field.kind() == FieldKind::String);
    }
    if (field.kind() == FieldKind::String)
        return std::holds_alternative<std::string_view>(field.defaultValue);
    if (!std::holds_alternative<std::int32_t>(field.defaultValue)) return false;
    const std::int32_t number = std::get<std::int32_t>(field.defaultValue);
    return field.kind() == FieldKind::Int32 || (number >= std::numeric_limits<std::int16_t>::min() &&
                                                number <= std::numeric_limits<std::int16_t>::max());
}

constexpr bool TableIsSound() {
    std::size_t flags = 0;
    for (const SettingsField& field : kSettingsFields) {
        if (!DefaultFitsKind(field)) return false;
        if (std::holds_alternative<AssociationFlagIndex>(field.member)) {
            // each flag once, in file-type order
            if (std::get<AssociationFlagIndex>(field.member).index != flags++) return false;
        }
    }
    return flags == kAssociationFlagCount;
}
}  // namespace detail

static_assert(detail::TableIsSound(), "a settings default does not fit its field, or a flag is missing");

}  // namespace korvel::core
