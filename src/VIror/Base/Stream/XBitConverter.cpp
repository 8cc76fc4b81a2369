/*
 * Reverses the bytes of 16, 32 and 64-bit values and offers the swaps to Lua as static functions.
 * The unsigned swaps do the work; the signed and floating-point ones pass their bits through them.
 */
#include "VIror/Base/Stream/XBitConverter.h"

#include <bit>
#include "engine/lua/Register.h"

namespace VIror {

// The sign bit moves with its byte, so the sign can change: 128 is 0x0080 and swaps to 0x8000,
// which is -32768.
int16_t XBitConverter::SwapInt16(int16_t v) { return static_cast<int16_t>(SwapUInt16(static_cast<uint16_t>(v))); }
uint16_t XBitConverter::SwapUInt16(uint16_t v) { return __builtin_bswap16(v); }
int32_t XBitConverter::SwapInt32(int32_t v) { return static_cast<int32_t>(SwapUInt32(static_cast<uint32_t>(v))); }
uint32_t XBitConverter::SwapUInt32(uint32_t v) { return __builtin_bswap32(v); }
int64_t XBitConverter::SwapInt64(int64_t v) { return static_cast<int64_t>(SwapUInt64(static_cast<uint64_t>(v))); }
uint64_t XBitConverter::SwapUInt64(uint64_t v) { return __builtin_bswap64(v); }

// 1.0f has the bits 0x3F800000, so the result has the bits 0x0000803F, a tiny subnormal number.
float XBitConverter::SwapFloat(float v) {
    return std::bit_cast<float>(SwapUInt32(std::bit_cast<uint32_t>(v)));
}

double XBitConverter::SwapDouble(double v) {
    return std::bit_cast<double>(SwapUInt64(std::bit_cast<uint64_t>(v)));
}


ENGINE_REGISTER(XBitConverter) {
    using X = XBitConverter;
    engine::lua::Class<X>("VIror.XBitConverter")
        .Static("SwapInt16", &X::SwapInt16)
        .Static("SwapUInt16", &X::SwapUInt16)
        .Static("SwapInt32", &X::SwapInt32)
        .Static("SwapUInt32", &X::SwapUInt32)
        .Static("SwapInt64", &X::SwapInt64)
        .Static("SwapUInt64", &X::SwapUInt64)
        .Static("SwapFloat", &X::SwapFloat)
        .Static("SwapDouble", &X::SwapDouble);
}

}  // namespace VIror
