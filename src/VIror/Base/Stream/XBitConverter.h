#pragma once
#include <cstdint>

namespace VIror {

// Byte-order reversal. Each swap applied twice gives back the value passed in.
class XBitConverter {
public:
    static int16_t SwapInt16(int16_t v);
    static uint16_t SwapUInt16(uint16_t v);
    static int32_t SwapInt32(int32_t v);
    static uint32_t SwapUInt32(uint32_t v);
    static int64_t SwapInt64(int64_t v);
    static uint64_t SwapUInt64(uint64_t v);
    // The value whose IEEE 754 bytes are the argument's in reverse order (never converted through
    // an integer value, so every bit pattern, NaN payloads included, survives).
    static float SwapFloat(float v);
    static double SwapDouble(double v);
};

}  // namespace VIror
