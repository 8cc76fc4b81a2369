// Writing and reading records of mixed fields, against a hand-written big-endian encoder of the
// same bytes into a plain vector.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Base/Stream/XBinaryWriter.h"

namespace {

constexpr int Records = 10000;
const std::string Name = "building_house_01";
const std::vector<uint8_t> Blob(24, 0x5A);

template <class F>
double TimeSeconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteRecords(VIror::XBinaryWriter& w) {
    for (int i = 0; i < Records; ++i) {
        w.WriteInt(i);
        w.WriteShort(static_cast<int16_t>(i));
        w.WriteBool(i % 2 == 0);
        w.WriteFloat(static_cast<float>(i) * 0.5f);
        w.WriteDouble(static_cast<double>(i) * 0.25);
        w.WriteLong(int64_t{i} << 20);
        w.WriteString(Name);
        w.WriteBytes(Blob);
    }
}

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
    for (int i = sizeof(U) - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> ReferenceEncode() {
    std::vector<uint8_t> out;
    for (int i = 0; i < Records; ++i) {
        PutBE(out, static_cast<uint32_t>(i));
        PutBE(out, static_cast<uint16_t>(i));
        out.push_back(i % 2 == 0);
        float f = static_cast<float>(i) * 0.5f;
        uint32_t fb;
        std::memcpy(&fb, &f, 4);
        PutBE(out, fb);
        double d = static_cast<double>(i) * 0.25;
        uint64_t db;
        std::memcpy(&db, &d, 8);
        PutBE(out, db);
        PutBE(out, static_cast<uint64_t>(int64_t{i} << 20));
        PutBE(out, static_cast<uint16_t>(Name.size()));
        out.insert(out.end(), Name.begin(), Name.end());
        PutBE(out, static_cast<uint32_t>(Blob.size()));
        out.insert(out.end(), Blob.begin(), Blob.end());
    }
    return out;
}

void BM_XBinaryMixedFields(benchmark::State& state) {
    double writeSeconds = 0, readSeconds = 0, referenceSeconds = 0;
    size_t bytes = 0;
    bool same = true;
    int64_t checksum = 0;
    for (auto _ : state) {
        auto stream = std::make_shared<VIror::MemoryStream>();
        VIror::XBinaryWriter writer(stream);
        writeSeconds += TimeSeconds([&] { WriteRecords(writer); });
        std::vector<uint8_t> reference;
        referenceSeconds += TimeSeconds([&] { reference = ReferenceEncode(); });
        same = same && stream->ToArray() == reference;
        bytes += stream->GetLength();
        VIror::XBinaryReader reader(stream->ToArray());
        readSeconds += TimeSeconds([&] { checksum += ReadRecords(reader); });
    }
    benchmark::DoNotOptimize(checksum);
    if (!same) state.SkipWithError("writer and reference bytes differ");
    state.counters["write_MBps"] = static_cast<double>(bytes) / writeSeconds / 1e6;
    state.counters["read_MBps"] = static_cast<double>(bytes) / readSeconds / 1e6;
    state.counters["reference_write_MBps"] = static_cast<double>(bytes) / referenceSeconds / 1e6;
}
BENCHMARK(BM_XBinaryMixedFields);

}  // namespace
