// Writing and reading records of mixed fields, against a hand-written big-endian encoder of the
// same bytes into a plain vector and a hand-written decoder of them into the same values (text
// into a std::string, byte arrays into a vector, a short record refused).
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <stdexcept>
#include <cstring>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Base/Stream/XBinaryWriter.h"

namespace {

// Encodes the same records with the stream writer and with a hand-written encoder, compares the
// bytes, then decodes them with the reader and a hand-written decoder and compares checksums. The
// four steps are timed separately in each iteration, and the comparisons stay outside the timing.
// The field order in the two encoders and two decoders must match, since the bytes carry no tags.
// A record takes 74 bytes, 27 for the numbers and the bool, 2 + 17 for the text and 4 + 24 for the
// blob, so a round is 740,000 bytes.
constexpr int Records = 10000;
const std::string Name = "building_house_01";
const std::vector<uint8_t> Blob(24, 0x5A);

template <class F>
double TimeSeconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Any change to a field here needs the same change in ReadRecords, ReferenceEncode and
// ReferenceDecode.
void WriteRecords(VIror::XBinaryWriter& w) {
    for (int i = 0; i < Records; ++i) {
        w.WriteInt(i);
        w.WriteShort(static_cast<int16_t>(i));
        w.WriteBool(i % 2 == 0);
        w.WriteFloat(static_cast<float>(i) * 0.5f);
        w.WriteDouble(static_cast<double>(i) * 0.25);
        // Widened before the shift, as 9999 << 20 does not fit in 32 bits.
        w.WriteLong(int64_t{i} << 20);
        w.WriteString(Name);
        w.WriteBytes(Blob);
    }
}

// Folds every field into one sum, so each value read is used and can be checked against
// ReferenceDecode. Fractions are cut off: record 3 adds 3 + 3 + 0 + 1 + 0 + 3145728 + 17 + 24 =
// 3145776.
int64_t ReadRecords(VIror::XBinaryReader& r) {
    int64_t sum = 0;
    for (int i = 0; i < Records; ++i) {
        sum += r.ReadInt();
        sum += r.ReadShort();
        sum += r.ReadBool();
        sum += static_cast<int64_t>(r.ReadFloat());
        sum += static_cast<int64_t>(r.ReadDouble());
        sum += r.ReadLong();
        sum += static_cast<int64_t>(r.ReadString().size());
        sum += static_cast<int64_t>(r.ReadBytes().size());
    }
    return sum;
}

template <class U>
void PutBE(std::vector<uint8_t>& out, U v) {
    // Highest byte first: the 16-bit value 0x1234 is shifted by 8, then by 0, and gives 0x12,
    // 0x34.
    for (int i = sizeof(U) - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> ReferenceEncode() {
    std::vector<uint8_t> out;
    for (int i = 0; i < Records; ++i) {
        PutBE(out, static_cast<uint32_t>(i));
        PutBE(out, static_cast<uint16_t>(i));
        out.push_back(i % 2 == 0);
        float f = static_cast<float>(i) * 0.5f;
        // The float's bit pattern is copied into an integer so PutBE can shift it; 1.5 is
        // 0x3FC00000 and goes out as 3F C0 00 00.
        uint32_t fb;
        std::memcpy(&fb, &f, 4);
        PutBE(out, fb);
        double d = static_cast<double>(i) * 0.25;
        uint64_t db;
        std::memcpy(&db, &d, 8);
        PutBE(out, db);
        PutBE(out, static_cast<uint64_t>(int64_t{i} << 20));
        // Text has a 2-byte length in front, the blob a 4-byte one.
        PutBE(out, static_cast<uint16_t>(Name.size()));
        out.insert(out.end(), Name.begin(), Name.end());
        PutBE(out, static_cast<uint32_t>(Blob.size()));
        out.insert(out.end(), Blob.begin(), Blob.end());
    }
    return out;
}

template <class U>
U GetBE(const std::vector<uint8_t>& in, size_t& at) {
    // The position never passes the end, because each read checks the remaining size before moving
    // it; the unsigned subtraction therefore cannot wrap.
    if (in.size() - at < sizeof(U)) throw std::runtime_error("short");
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>((v << 8) | in[at + i]);
    at += sizeof(U);
    return v;
}

int64_t ReferenceDecode(const std::vector<uint8_t>& in) {
    size_t at = 0;
    int64_t sum = 0;
    for (int i = 0; i < Records; ++i) {
        sum += static_cast<int32_t>(GetBE<uint32_t>(in, at));
        sum += static_cast<int16_t>(GetBE<uint16_t>(in, at));
        if (in.size() - at < 1) throw std::runtime_error("short");
        sum += in[at++] != 0;
        sum += static_cast<int64_t>(std::bit_cast<float>(GetBE<uint32_t>(in, at)));
        sum += static_cast<int64_t>(std::bit_cast<double>(GetBE<uint64_t>(in, at)));
        sum += static_cast<int64_t>(GetBE<uint64_t>(in, at));
        const size_t n = GetBE<uint16_t>(in, at);
        if (in.size() - at < n) throw std::runtime_error("short");
        const std::string text(reinterpret_cast<const char*>(in.data() + at), n);
        at += n;
        sum += static_cast<int64_t>(text.size());
        // Going through int32_t turns a negative length into a huge size_t, which the next check
        // refuses: 0xFFFFFFFF becomes -1, then the largest size_t.
        const auto m = static_cast<size_t>(static_cast<int32_t>(GetBE<uint32_t>(in, at)));
        if (in.size() - at < m) throw std::runtime_error("short");
        // A real copy, as with the text above, so the decoder also pays for creating the
        // containers.
        const std::vector<uint8_t> bytes(in.begin() + static_cast<std::ptrdiff_t>(at),
                                         in.begin() + static_cast<std::ptrdiff_t>(at + m));
        at += m;
        sum += static_cast<int64_t>(bytes.size());
    }
    return sum;
}

void BM_XBinaryMixedFields(benchmark::State& state) {
    double writeSeconds = 0, readSeconds = 0, referenceSeconds = 0, referenceReadSeconds = 0;
    size_t bytes = 0;
    bool same = true;
    int64_t checksum = 0;
    for (auto _ : state) {
        // A new stream per iteration, so each round starts writing from an empty one.
        auto stream = std::make_shared<VIror::MemoryStream>();
        VIror::XBinaryWriter writer(stream);
        writeSeconds += TimeSeconds([&] { WriteRecords(writer); });
        std::vector<uint8_t> reference;
        referenceSeconds += TimeSeconds([&] { reference = ReferenceEncode(); });
        same = same && stream->ToArray() == reference;
        bytes += stream->GetLength();
        // The reader is built before its timer starts; the cost of ToArray is not part of the read
        // time.
        VIror::XBinaryReader reader(stream->ToArray());
        int64_t ours = 0, theirs = 0;
        readSeconds += TimeSeconds([&] { ours = ReadRecords(reader); });
        referenceReadSeconds += TimeSeconds([&] { theirs = ReferenceDecode(reference); });
        same = same && ours == theirs;
        checksum += ours;
    }
    // Keeps the decoded sums observable, so the compiler cannot drop the reads as unused.
    benchmark::DoNotOptimize(checksum);
    if (!same) state.SkipWithError("writer and reference bytes (or read values) differ");
    // All four rates divide the same byte total, in units of a million bytes.
    state.counters["write_MBps"] = static_cast<double>(bytes) / writeSeconds / 1e6;
    state.counters["read_MBps"] = static_cast<double>(bytes) / readSeconds / 1e6;
    state.counters["reference_write_MBps"] = static_cast<double>(bytes) / referenceSeconds / 1e6;
    state.counters["reference_read_MBps"] = static_cast<double>(bytes) / referenceReadSeconds / 1e6;
    // Above 1 means slower than the hand-written code.
    state.counters["write_ratio"] = writeSeconds / referenceSeconds;
    state.counters["read_ratio"] = readSeconds / referenceReadSeconds;
}
BENCHMARK(BM_XBinaryMixedFields);

}  // namespace
