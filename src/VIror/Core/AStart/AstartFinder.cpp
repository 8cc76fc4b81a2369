#include "VIror/Core/AStart/AstartFinder.h"

#include <algorithm>
#include <climits>

namespace VIror {

namespace {

using TLink = AstartFinder::TLink;

// Open-list entry. Order: lower f first; for equal f the higher rank first. A node's rank is its
// slot (slots are handed out in the order nodes are met, so the most recent node wins a tie),
// except the head's, which is INT_MAX: the head is the node that keeps first place among equals.
struct HeapEntry {
    int64_t f;
    int32_t rank;
    int32_t slot;
};

inline bool Before(const HeapEntry& a, const HeapEntry& b) {
    return a.f < b.f || (a.f == b.f && a.rank > b.rank);
}

// The node store and open list shared by every finder. Only the finder whose search serial matches
// `serial` may read it.
struct SharedStore {
    std::vector<TLink> nodes;
    std::vector<HeapEntry> heap;
    // Slots of nodes that were open when pushed, oldest first; closed ones are dropped from the top
    // when the head has to move on, so the top is always the most recently met open node.
    std::vector<int> metOrder;
    int iUsed = 1;
    int head = 0;
    uint64_t serial = 0;
    const AstartFinder* searching = nullptr;

    SharedStore() : nodes(AstartFinder::MAX_NODE) {
        heap.reserve(AstartFinder::MAX_NODE);
        metOrder.reserve(AstartFinder::MAX_NODE);
    }

    void SiftUp(int pos) {
        const HeapEntry e = heap[pos];
        while (pos > 0) {
            const int parent = (pos - 1) >> 1;
            if (!Before(e, heap[parent])) break;
            heap[pos] = heap[parent];
            nodes[heap[pos].slot].heapPos = pos;
            pos = parent;
        }
        heap[pos] = e;
        nodes[e.slot].heapPos = pos;
    }

    void SiftDown(int pos) {
        const int n = static_cast<int>(heap.size());
        const HeapEntry e = heap[pos];
        for (;;) {
            int child = 2 * pos + 1;
            if (child >= n) break;
            if (child + 1 < n && Before(heap[child + 1], heap[child])) ++child;
            if (!Before(heap[child], e)) break;
            heap[pos] = heap[child];
            nodes[heap[pos].slot].heapPos = pos;
            pos = child;
        }
        heap[pos] = e;
        nodes[e.slot].heapPos = pos;
    }

    void PopTop() {
        const HeapEntry last = heap.back();
        heap.pop_back();
        if (!heap.empty()) {
            heap[0] = last;
            SiftDown(0);
        }
    }

    // The head was closed: the next head is the most recently met open node.
    void MoveHeadOn() {
        while (!metOrder.empty() && nodes[metOrder.back()].index == 0) metOrder.pop_back();
        if (metOrder.empty()) {
            head = 0;
            return;
        }
        head = metOrder.back();
        const int pos = nodes[head].heapPos;
        heap[pos].rank = INT_MAX;
        SiftUp(pos);
    }
};

SharedStore& Store() {
    static SharedStore store;
    return store;
}

// Marks the shared store busy for the duration of one search call.
class SearchGuard {
public:
    SearchGuard(SharedStore& store, const AstartFinder* finder) : m_store(store) { store.searching = finder; }
    ~SearchGuard() { m_store.searching = nullptr; }
    SearchGuard(const SearchGuard&) = delete;
    SearchGuard& operator=(const SearchGuard&) = delete;

private:
    SharedStore& m_store;
};

inline int64_t Abs64(int w) { return w < 0 ? -static_cast<int64_t>(w) : static_cast<int64_t>(w); }
inline int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

AstartFinder::AstartFinder() = default;
AstartFinder::~AstartFinder() = default;

bool AstartFinder::OwnsSharedStore() const {
    return m_searchSerial != 0 && m_searchSerial == Store().serial;
}

bool AstartFinder::LoadData(int width, int height, ByteArray data) {
    if (Store().searching == this) return false;  // a weight function may not pull the grid away
    m_rootLink = 0;
    m_searchSerial = 0;  // nothing left to continue on the new grid
    const int64_t cells = static_cast<int64_t>(width) * height;
    if (!data || width < 0 || height < 0 || cells > INT_MAX || static_cast<int64_t>(data->size()) < cells) {
        m_width = m_height = 0;
        m_cells.clear();
        m_cells.shrink_to_fit();
        m_blockBuffer.reset();
        return false;
    }
    m_width = width;
    m_height = height;
    m_cells.assign(static_cast<size_t>(cells), CellState{});
    m_generation = 0;
    m_blockBuffer = std::move(data);
    return true;
}

uint32_t AstartFinder::Find(engine::Vector3Int from, engine::Vector3Int to, int iMaxStep) {
    SharedStore& s = Store();
    if (s.searching) return 0;
    m_rootLink = 0;
    auto inside = [this](engine::Vector3Int c) { return c.x >= 0 && c.x < m_width && c.y >= 0 && c.y < m_height; };
    if (!m_blockBuffer || !inside(from) || !inside(to)) {
        m_searchSerial = 0;  // a refused search also ends the one before: FindNext answers 0
        return 0;
    }

    SearchGuard guard(s, this);
    if (++m_generation == 0) {  // stamps wrapped: forget them all once
        for (CellState& c : m_cells) c.stamp = 0;
        m_generation = 1;
    }
    m_searchSerial = ++s.serial;
    s.iUsed = 1;
    s.head = 0;
    s.heap.clear();
    s.metOrder.clear();
    m_startPos = engine::Vector3Int(from.x, from.y, 0);
    m_endPos = engine::Vector3Int(to.x, to.y, 0);

    Offer(from.x, from.y, 0, 0, m_param.get());
    if (s.heap.empty()) return 0;  // blocked start
    return Expand(iMaxStep);
}

uint32_t AstartFinder::FindNext(int iMaxStep) {
    SharedStore& s = Store();
    if (s.searching || !OwnsSharedStore() || !m_blockBuffer) return 0;
    SearchGuard guard(s, this);
    return Expand(iMaxStep);
}

void AstartFinder::Offer(int x, int y, int64_t h, int father, const AstartParam* param) {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(m_width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(m_height))
        return;
    SharedStore& s = Store();
    const int cellIndex = x + y * m_width;
    CellState& cell = m_cells[static_cast<size_t>(cellIndex)];
    const int64_t estimate = 5 * (Abs64(static_cast<int64_t>(m_endPos.x) - x) + Abs64(static_cast<int64_t>(m_endPos.y) - y));
    if (cell.stamp == m_generation) {
        if (cell.slot < 0) return;  // closed
        TLink& node = s.nodes[static_cast<size_t>(cell.slot)];
        const int64_t cost = h + Abs64(node.w);
        if (cost >= node.h) return;
        node.father = father;
        node.h = cost;
        node.f = cost + estimate;
        s.heap[static_cast<size_t>(node.heapPos)].f = node.f;
        s.SiftUp(node.heapPos);
        return;
    }
    const int w = (param && param->WeightFunc) ? param->WeightFunc(m_blockBuffer, cellIndex) : 0;
    if (w < 0 && param && param->CheckBlock) return;
    const int64_t cost = h + Abs64(w);

    const int slot = s.iUsed++;
    TLink& node = s.nodes[static_cast<size_t>(slot)];
    node.h = cost;
    node.x = x;
    node.y = y;
    node.f = cost + estimate;
    node.w = w;
    node.father = father;
    node.index = slot;
    int32_t rank = slot;
    if (s.head == 0) {
        s.head = slot;
        rank = INT_MAX;
    }
    s.heap.push_back(HeapEntry{node.f, rank, slot});
    s.metOrder.push_back(slot);
    s.SiftUp(static_cast<int>(s.heap.size()) - 1);
    // The weight function ran before the stamp is written, so `cell` still refers to this finder's
    // buffer: LoadData is refused while this finder searches.
    cell.stamp = m_generation;
    cell.slot = slot;
}

uint32_t AstartFinder::Expand(int iMaxStep) {
    SharedStore& s = Store();
    const AstartParam* param = m_param.get();
    const int dirNum = param ? param->DirNum : 8;
    const bool hexSwap = param ? param->HexYSwap : false;
    if (iMaxStep < 0) return StepBudgetSpent;

    int expanded = 0;
    for (;;) {
        if (s.head != 0 && s.nodes[static_cast<size_t>(s.head)].index == 0) s.MoveHeadOn();
        if (s.heap.empty()) return 0;
        const int slot = s.heap.front().slot;
        TLink& node = s.nodes[static_cast<size_t>(slot)];
        if (node.x == m_endPos.x && node.y == m_endPos.y) {
            m_rootLink = slot;
            uint32_t length = 0;
            for (int n = slot; n != 0; n = s.nodes[static_cast<size_t>(n)].father) ++length;
            return length;
        }
        // A continuation after the node budget stop may still take the goal, but never grows the
        // store past its last slot.
        if (s.iUsed >= MAX_NODE - 10) return 0;

        s.PopTop();
        node.index = 0;
        m_cells[static_cast<size_t>(node.x + node.y * m_width)].slot = -slot;

        const int x = node.x;
        const int y = node.y;
        const int64_t h = node.h;
        switch (dirNum) {
        case 4:
            Offer(x, y - 1, h + 5, slot, param);
            Offer(x - 1, y, h + 5, slot, param);
            Offer(x + 1, y, h + 5, slot, param);
            Offer(x, y + 1, h + 5, slot, param);
            break;
        case 8:
            Offer(x, y - 1, h + 5, slot, param);
            Offer(x + 1, y - 1, h + 7, slot, param);
            Offer(x - 1, y - 1, h + 7, slot, param);
            Offer(x - 1, y, h + 5, slot, param);
            Offer(x + 1, y, h + 5, slot, param);
            Offer(x + 1, y + 1, h + 7, slot, param);
            Offer(x - 1, y + 1, h + 7, slot, param);
            Offer(x, y + 1, h + 5, slot, param);
            break;
        case 6: {
            const int xs = x + ((((y & 1) != 0) != hexSwap) ? 1 : 0);
            Offer(xs, y + 1, h, slot, param);
            Offer(x + 1, y, h, slot, param);
            Offer(xs, y - 1, h, slot, param);
            Offer(xs - 1, y - 1, h, slot, param);
            Offer(x - 1, y, h, slot, param);
            Offer(xs - 1, y + 1, h, slot, param);
            break;
        }
        default:
            break;
        }

        if (s.iUsed >= MAX_NODE - 10) return 0;
        if (++expanded > iMaxStep) return StepBudgetSpent;
    }
}

bool AstartFinder::GetPointList(std::vector<engine::Vector3Int>& outList) const {
    if (m_rootLink == 0 || !OwnsSharedStore()) return false;
    const SharedStore& s = Store();
    size_t length = 0;
    for (int n = m_rootLink; n != 0; n = s.nodes[static_cast<size_t>(n)].father) ++length;
    const size_t base = outList.size();
    outList.resize(base + length);
    size_t i = base + length;
    for (int n = m_rootLink; n != 0; n = s.nodes[static_cast<size_t>(n)].father) {
        const TLink& node = s.nodes[static_cast<size_t>(n)];
        outList[--i] = engine::Vector3Int(node.x, node.y, node.w);
    }
    return true;
}

}  // namespace VIror
