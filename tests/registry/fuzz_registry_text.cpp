// libFuzzer target: any bytes given to the registry file reader, then what the store would
// write from them must read back to itself.
#include "platform/registry/text_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvel::registry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string written = formatRegistryText(parseRegistryText(text), "fuzz");
    if (formatRegistryText(parseRegistryText(written), "fuzz") != written) __builtin_trap();
    return 0;
}
