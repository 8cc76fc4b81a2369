#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetType.h"

namespace engine {

// The bundle file: a versioned header, an index (asset path, asset type, offset, size, CRC-32 of the
// data) and the data. Every byte is accounted for: a file that is shorter or longer than its header
// says, an index that does not match its checksum, an asset whose range leaves the data or whose
// bytes do not match their checksum is refused. The layout is described in docs/formats.md.
// Pure data: safe on any thread.
class BundleFile {
public:
    static constexpr char Magic[4] = {'V', 'I', 'A', 'B'};
    static constexpr std::uint32_t Version = 1;
    static constexpr std::size_t HeaderSize = 24;

    struct Entry {
        std::string path;
        AssetType type = AssetType::Text;
        std::uint64_t offset = 0;  // from the start of the data
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
    };
    // One asset to write.
    struct Item {
        std::string path;
        AssetType type = AssetType::Text;
        std::string bytes;
    };

    // Checks the whole file (header, index, every asset's range and checksum) and keeps the bytes.
    // Throws engine::Error "bundle '<nameForErrors>': <fault>".
    static BundleFile Parse(std::string bytes, const std::string& nameForErrors);
    // The bytes of a bundle holding items in the given order. Throws engine::Error for an empty or
    // duplicate asset path, an Any type, or a name or path longer than 65535 bytes.
    static std::string Write(const std::string& bundleName, const std::vector<Item>& items);
    // The standard CRC-32 (reflected polynomial 0xEDB88320, initial and final value 0xFFFFFFFF).
    static std::uint32_t Crc32(std::string_view bytes);

    const std::string& GetBundleName() const { return m_bundleName; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // Null when the bundle does not hold the path (exact comparison).
    const Entry* Find(std::string_view path) const;
    // The stored bytes of an entry of this bundle.
    std::string_view GetData(const Entry& entry) const;

private:
    std::string m_bytes;
    std::string m_bundleName;
    std::vector<Entry> m_entries;  // index order
    std::map<std::string, std::size_t, std::less<>> m_byPath;
    std::size_t m_dataStart = 0;
};

}  // namespace engine
