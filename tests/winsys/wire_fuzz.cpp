// libFuzzer target for the frames another process may send: decoding any bytes must neither
// crash nor accept a request that does not re-encode to exactly those bytes.

#include <cstdlib>
#include <string_view>

#include "platform/winsys/wire.h"

using namespace korvel::winsys::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Request request;
    if (decodeRequest(bytes, request) == Decode::Ok && encodeRequest(request) != bytes) std::abort();
    korvel::winsys::LRESULT result;
    if (decodeAnswer(bytes, result) == Decode::Ok && encodeAnswer(result) != bytes) std::abort();
    return 0;
}
