/*
 * Turns requests and answers into flat byte frames and back. The encoders append fixed-width
 * fields one after another through put; the decoders read them by offset through get. A decoder
 * can be called repeatedly on a growing buffer: it reports NeedMore while the frame is incomplete,
 * Bad once the bytes cannot become a valid frame, and writes its out parameter only when it
 * returns Ok.
 */
#include "platform/winsys/wire.h"

#include <cstring>

namespace korvel::winsys::detail {

namespace {

template <typename T>
void put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// There is no bounds check here: the caller must already know that at + sizeof(T) bytes have
// arrived. memcpy lets the offset be unaligned.
template <typename T>
T get(std::string_view bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

}  // namespace

std::string encodeRequest(const Request& r) {
    // Text set on another kind is dropped, because decodeRequest refuses an IsWindow frame whose
    // length is not 0.
    const std::string& text = r.kind == RequestKind::SetText ? r.text : std::string();
    if (text.size() > kMaxText) return {};
    std::string out;
    out.reserve(kHeaderSize + text.size());
    put(out, kWireMagic);
    put(out, std::uint32_t(r.kind));
    put(out, std::int32_t(r.hwnd));
    put(out, std::uint32_t(text.size()));
    out += text;
    return out;
}

Decode decodeRequest(std::string_view bytes, Request& out) {
    // Judge each field as soon as it has arrived, so a bad peer is dropped without waiting.
    if (bytes.size() >= 4 && get<std::uint32_t>(bytes, 0) != kWireMagic) return Decode::Bad;
    if (bytes.size() < kHeaderSize) return Decode::NeedMore;
    auto kind = get<std::uint32_t>(bytes, 4);
    auto hwnd = get<std::int32_t>(bytes, 8);
    auto length = get<std::uint32_t>(bytes, 12);
    if (kind != std::uint32_t(RequestKind::SetText) && kind != std::uint32_t(RequestKind::IsWindow))
        return Decode::Bad;
    // Checking the limit first keeps the sums below at 16 + 1048576 or less.
    if (length > kMaxText || (kind == std::uint32_t(RequestKind::IsWindow) && length != 0))
        return Decode::Bad;
    // With the text "abc" a frame has 19 bytes: 18 wait for more, 19 decode, 20 are refused.
    if (bytes.size() < kHeaderSize + length) return Decode::NeedMore;
    if (bytes.size() > kHeaderSize + length) return Decode::Bad;  // one request per connection
    out.kind = RequestKind(kind);
    out.hwnd = hwnd;
    out.text.assign(bytes.substr(kHeaderSize, length));
    return Decode::Ok;
}

std::string encodeAnswer(LRESULT result) {
    std::string out;
    put(out, kWireMagic);
    put(out, std::uint32_t(0));
    put(out, std::int64_t(result));
    return out;
}

Decode decodeAnswer(std::string_view bytes, LRESULT& out) {
    if (bytes.size() >= 4 && get<std::uint32_t>(bytes, 0) != kWireMagic) return Decode::Bad;
    if (bytes.size() < kAnswerSize) return Decode::NeedMore;
    if (bytes.size() > kAnswerSize || get<std::uint32_t>(bytes, 4) != 0) return Decode::Bad;
    out = LRESULT(get<std::int64_t>(bytes, 8));
    return Decode::Ok;
}

}  // namespace korvel::winsys::detail
