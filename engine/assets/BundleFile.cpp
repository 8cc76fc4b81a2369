/*
 * Reads and writes the bundle format: a header with sizes and an index checksum, then the index,
 * then the asset bytes back to back. Parse checks the whole file before it answers, so Find and
 * GetData do no further checks on the stored ranges. Write produces the same layout, and both
 * sides share Crc32 and the little-endian field order, so a change to a field must be made in
 * both.
 */
#include "engine/assets/BundleFile.h"

#include <array>
#include <cstring>
#include <set>

#include "engine/base/Error.h"

namespace engine {

namespace {

// Reads little-endian fields from a byte range; every read is checked against the end first.
class Cursor {
public:
    // The bytes and the bundle name are only referred to, so both must outlive the cursor.
    Cursor(std::string_view bytes, const std::string& bundle, const char* what)
        : m_bytes(bytes), m_bundle(bundle), m_what(what) {}
    std::uint64_t Uint(int width) {
        Need(static_cast<std::size_t>(width));
        std::uint64_t v = 0;
        // The lowest byte comes first: the bytes 2C 01 read with width 2 give 0x2C + 0x01 * 256 =
        // 300.
        for (int i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_pos + static_cast<std::size_t>(i)]))
                 << (8 * i);
        m_pos += static_cast<std::size_t>(width);
        return v;
    }
    std::string Text(std::size_t n) {
        Need(n);
        std::string s(m_bytes.substr(m_pos, n));
        m_pos += n;
        return s;
    }
    bool AtEnd() const { return m_pos == m_bytes.size(); }

private:
    void Need(std::size_t n) const {
        // Compares with what is left instead of adding n to the position, since a huge n could
        // overflow the sum. The position never passes the end, so the subtraction cannot wrap.
        if (m_bytes.size() - m_pos < n)
            throw Error("bundle '" + m_bundle + "': " + m_what + " runs past the end of the file");
    }
    std::string_view m_bytes;
    const std::string& m_bundle;
    const char* m_what;
    std::size_t m_pos = 0;
};

void PutUint(std::string& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Tables for reading eight bytes a step ("slicing by 8"); table[0] is the classic byte table.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
const CrcTables& Tables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // t[k][i] is the effect of byte i followed by k zero bytes, derived by pushing one more
        // zero byte through the entry of the table before.
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

// Assembled byte by byte, so the result depends neither on the byte order of the machine nor on
// the alignment of p.
std::uint32_t Load32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// CRC-32 with the usual inverted start and end values; empty input gives 0.
std::uint32_t BundleFile::Crc32(std::string_view bytes) {
    const CrcTables& t = Tables();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        // The running value is folded into the first four bytes. The first byte has seven more
        // behind it in this step and so uses t[7], the last has none and uses t[0].
        const std::uint32_t lo = Load32(p) ^ c, hi = Load32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
            t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    // Takes the up to seven bytes left over: 20 bytes make two steps of eight and four single
    // ones.
    for (; n > 0; ++p, --n) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

BundleFile BundleFile::Parse(std::string bytes, const std::string& name) {
    auto fail = [&](const std::string& fault) -> Error { return Error("bundle '" + name + "': " + fault); };
    if (bytes.size() < HeaderSize) throw fail("truncated header (" + std::to_string(bytes.size()) + " bytes)");
    if (std::memcmp(bytes.data(), Magic, sizeof Magic) != 0) throw fail("not a bundle file (bad magic in header)");
    Cursor header(std::string_view(bytes).substr(4, HeaderSize - 4), name, "header");
    const std::uint64_t version = header.Uint(4);
    const std::uint64_t indexSize = header.Uint(4);
    const std::uint32_t indexCrc = static_cast<std::uint32_t>(header.Uint(4));
    const std::uint64_t dataSize = header.Uint(8);
    if (version != Version)
        throw fail("unsupported header version " + std::to_string(version) + " (this build reads " +
                   std::to_string(Version) + ")");
    const std::uint64_t available = bytes.size() - HeaderSize;
    // Each size is compared with the room still left, so no sum can overflow. With 100 bytes after
    // the header and an index of 30, the data size must be exactly 70.
    if (indexSize > available) throw fail("index runs past the end of the file");
    if (dataSize > available - indexSize) throw fail("data runs past the end of the file (file truncated)");
    if (dataSize < available - indexSize) throw fail("unexpected bytes after the data");

    const std::string_view index = std::string_view(bytes).substr(HeaderSize, indexSize);
    // Checked before the index is read, so damage is reported as such and not as some odd field
    // further on.
    if (Crc32(index) != indexCrc) throw fail("index checksum mismatch");

    BundleFile file;
    Cursor in(index, name, "index");
    file.m_bundleName = in.Text(in.Uint(2));
    if (file.m_bundleName.empty()) throw fail("index names no bundle");
    const std::uint64_t count = in.Uint(4);
    file.m_dataStart = HeaderSize + indexSize;
    const std::string_view data = std::string_view(bytes).substr(file.m_dataStart);
    // The count reserves no memory; one that is too large ends in the cursor's error when the
    // index runs out.
    for (std::uint64_t i = 0; i < count; ++i) {
        Entry e;
        e.path = in.Text(in.Uint(2));
        const std::uint64_t type = in.Uint(1);
        e.offset = in.Uint(8);
        e.size = in.Uint(8);
        e.crc = static_cast<std::uint32_t>(in.Uint(4));
        if (e.path.empty()) throw fail("index entry " + std::to_string(i) + " has an empty asset path");
        if (type == 0 || type >= static_cast<std::uint64_t>(AssetTypeCount))
            throw fail("unknown asset type " + std::to_string(type) + " for '" + e.path + "'");
        e.type = static_cast<AssetType>(type);
        // Testing the offset first keeps the subtraction from wrapping. An empty asset whose
        // offset equals the data size is accepted.
        if (e.offset > dataSize || e.size > dataSize - e.offset)
            throw fail("asset '" + e.path + "' runs past the end of the data");
        if (Crc32(data.substr(e.offset, e.size)) != e.crc) throw fail("checksum mismatch for '" + e.path + "'");
        // The size before push_back is the position this entry is about to take in m_entries.
        if (!file.m_byPath.emplace(e.path, file.m_entries.size()).second)
            throw fail("asset '" + e.path + "' is listed twice in the index");
        file.m_entries.push_back(std::move(e));
    }
    if (!in.AtEnd()) throw fail("unexpected bytes at the end of the index");
    // Moved only now, because index and data are views into bytes. The file keeps m_dataStart as
    // an offset, which a move does not invalidate.
    file.m_bytes = std::move(bytes);
    return file;
}

// Builds index and data side by side, then puts the header in front, since it needs the final
// sizes and the index checksum. Items are stored in the order given.
std::string BundleFile::Write(const std::string& bundleName, const std::vector<Item>& items) {
    auto fail = [&](const std::string& fault) -> Error { return Error("bundle '" + bundleName + "': " + fault); };
    if (bundleName.empty()) throw Error("bundle '': a bundle needs a name");
    if (bundleName.size() > 0xFFFF) throw fail("name longer than 65535 bytes");
    std::string index, data;
    PutUint(index, bundleName.size(), 2);
    index += bundleName;
    PutUint(index, items.size(), 4);
    std::set<std::string_view> seen;
    for (const Item& item : items) {
        if (item.path.empty()) throw fail("empty asset path");
        if (item.path.size() > 0xFFFF) throw fail("asset path longer than 65535 bytes");
        if (item.type == AssetType::Any) throw fail("asset '" + item.path + "' needs a concrete type, not Any");
        if (!seen.insert(item.path).second) throw fail("asset '" + item.path + "' is listed twice");
        PutUint(index, item.path.size(), 2);
        index += item.path;
        PutUint(index, static_cast<std::uint64_t>(item.type), 1);
        // The data size before the append is the item's offset: items of 5 and 3 bytes get offsets
        // 0 and 5.
        PutUint(index, data.size(), 8);
        PutUint(index, item.bytes.size(), 8);
        PutUint(index, Crc32(item.bytes), 4);
        data += item.bytes;
    }
    std::string out(Magic, sizeof Magic);
    PutUint(out, Version, 4);
    PutUint(out, index.size(), 4);
    PutUint(out, Crc32(index), 4);
    PutUint(out, data.size(), 8);
    out += index;
    out += data;
    return out;
}

const BundleFile::Entry* BundleFile::Find(std::string_view path) const {
    auto it = m_byPath.find(path);
    return it == m_byPath.end() ? nullptr : &m_entries[it->second];
}

// The view points into this object's own bytes, so it must not be used after the BundleFile is
// moved or destroyed. The entry must come from this same file.
std::string_view BundleFile::GetData(const Entry& entry) const {
    return std::string_view(m_bytes).substr(m_dataStart + entry.offset, entry.size);
}

}  // namespace engine
