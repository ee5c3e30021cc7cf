/*
 * Builds a complete settings record from the field table. DefaultSettings walks the table, Resolve
 * turns each entry's default into either text or a 32-bit number, and VisitField hands over the
 * member to put it in. Nothing is kept between calls, so the result depends only on the table and
 * on the folders and screen data passed in.
 */
#include "player/core/settings/settings_defaults.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "player/common/window_geometry.h"
#include "player/core/settings/settings_fields.h"

namespace korvel::core {
namespace {

// Gives both the stored width and the width used for centring, so the left edge always matches the
// size. At 15 twips per pixel, 388 pixels come to 5820 twips.
std::int32_t StartupWidth(const SettingsDefaults& d) {
    return common::PixelsToTwips(common::kStartWidthPx, d.twipsPerPixelX);
}
std::int32_t StartupHeight(const SettingsDefaults& d) {
    return common::PixelsToTwips(common::kStartHeightPx, d.twipsPerPixelY);
}

using Value = std::variant<std::string, std::int32_t>;

Value Derive(DerivedDefault which, const SettingsDefaults& d) {
    switch (which) {
        case DerivedDefault::DesktopFolder:
            return d.desktopFolder;
        case DerivedDefault::PicturesFolder:
            return d.picturesFolder;
        case DerivedDefault::StartupWidth:
            return StartupWidth(d);
        case DerivedDefault::StartupHeight:
            return StartupHeight(d);
        case DerivedDefault::CentredLeft:
            return common::CentredTwips(d.screenWidthPixels, d.twipsPerPixelX, StartupWidth(d));
        case DerivedDefault::CentredTop:
            return common::CentredTwips(d.screenHeightPixels, d.twipsPerPixelY, StartupHeight(d));
    }
    return std::int32_t{0};
}

Value Resolve(const FieldDefault& value, const SettingsDefaults& d) {
    if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
    if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
    return Derive(std::get<DerivedDefault>(value), d);
}

}  // namespace

Settings DefaultSettings(const SettingsDefaults& defaults) {
    Settings settings;
    for (const SettingsField& field : kSettingsFields) {
        Value value = Resolve(field.defaultValue, defaults);
        VisitField(settings, field, [&](auto& slot) {
            using Slot = std::remove_reference_t<decltype(slot)>;
            // Taking the wrong alternative would throw; the table's static check pairs text and
            // folder defaults with string fields and numbers with the others.
            if constexpr (std::is_same_v<Slot, std::string>)
                slot = std::get<std::string>(std::move(value));
            else  // the table's static check keeps 16-bit defaults in range
                slot = static_cast<Slot>(std::get<std::int32_t>(value));
        });
    }
    return settings;
}

}  // namespace korvel::core
