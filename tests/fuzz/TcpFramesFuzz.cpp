// The frame cutter, fed the stream in reads of sizes the input picks, must give the frames a plain
// cutter finds in the whole stream at once.
#include "Fuzz.h"
#include "VIror/Core/Network/detail/FrameCutter.h"

namespace {

std::vector<std::vector<uint8_t>> ReferenceFrames(const std::vector<uint8_t>& s) {
    std::vector<std::vector<uint8_t>> frames;
    size_t at = 0;
    while (s.size() - at >= 2) {
        const size_t n = (size_t{s[at]} << 8) | s[at + 1];
        if (s.size() - at - 2 < n) break;
        frames.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(at + 2), s.begin() + static_cast<std::ptrdiff_t>(at + 2 + n));
        at += 2 + n;
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t splits = data[0] % 8;  // the first bytes after it are read sizes
    if (size < 1 + splits) return 0;
    const std::vector<uint8_t> stream(data + 1 + splits, data + size);
    VIror::detail::FrameCutter cutter;
    std::vector<std::vector<uint8_t>> frames;
    size_t at = 0;
    for (size_t i = 0; at < stream.size(); ++i) {
        const size_t want = i < splits ? size_t{data[1 + i]} + 1 : stream.size() - at;
        const size_t n = std::min(want, stream.size() - at);
        cutter.Cut(stream.data() + at, n, [&](std::vector<uint8_t>&& f) { frames.push_back(std::move(f)); });
        at += n;
    }
    if (frames != ReferenceFrames(stream)) __builtin_trap();
    return 0;
}
