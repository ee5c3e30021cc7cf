// libFuzzer target for the settings reader: any bytes must parse or fail cleanly, and any record
// that reads and can be stored must be written back to a text that reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/core/settings/settings_formatter.h"
#include "player/core/settings/settings_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvel::core;
    const auto settings = ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    if (settings && !FirstUnstorableField(*settings)) {
        if (ParseSettings(FormatSettings(*settings)) != settings) std::abort();
    }
    return 0;
}
