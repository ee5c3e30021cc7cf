#pragma once
// The frames that travel between two winsys processes. Outside input: every length is checked.
//
// request: magic "KWS1" (u32), kind (u32), hwnd (i32), text length (u32), text bytes
// answer:  magic "KWS1" (u32), 0 (u32), result (i64)
// Integers are in host order: both ends are processes of one user on one machine.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/winsys/winsys.h"

// The coders are exported for the unit tests only.
namespace korvel::winsys::detail {

constexpr std::uint32_t kWireMagic = 0x3153574B;  // "KWS1" in memory on little-endian hosts
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kAnswerSize = 16;
constexpr std::size_t kMaxText = 1u << 20;  // far above any command line; bounds what we buffer

enum class RequestKind : std::uint32_t { SetText = 1, IsWindow = 2 };

struct Request {
    RequestKind kind = RequestKind::SetText;
    HWND hwnd = 0;
    std::string text;  // only for SetText
};

enum class Decode { NeedMore, Ok, Bad };

KORVEL_WINSYS_EXPORT std::string encodeRequest(const Request& r);  // text longer than kMaxText: "" (not sendable)
KORVEL_WINSYS_EXPORT Decode decodeRequest(std::string_view bytes, Request& out);
KORVEL_WINSYS_EXPORT std::string encodeAnswer(LRESULT result);
KORVEL_WINSYS_EXPORT Decode decodeAnswer(std::string_view bytes, LRESULT& out);

}  // namespace korvel::winsys::detail
