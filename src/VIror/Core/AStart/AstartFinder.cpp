#include "VIror/Core/AStart/AstartFinder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include "engine/lua/Register.h"

namespace VIror {

namespace {

using TLink = AstartFinder::TLink;

// Open-list entry. Order: lower f first; for equal f the higher rank first. A node's rank is its
// slot (slots are handed out in the order nodes are met, so the most recent node wins a tie),
// except the head's, which is INT_MAX: the head is the node that keeps first place among equals.
// Laid out so that the whole entry, read as one unsigned 128-bit number, is its sort key: f (never
// negative), then the rank inverted, then the slot (which the rank already decides, except between
// a stale and a live head entry, whose order does not matter).
struct alignas(16) HeapEntry {
    uint32_t slot;
    uint32_t rankInverse;
    uint64_t f;
    HeapEntry(int64_t f_, int32_t rank, int32_t slot_)
        : slot(static_cast<uint32_t>(slot_)), rankInverse(~static_cast<uint32_t>(rank)), f(static_cast<uint64_t>(f_)) {}
    int32_t Rank() const { return static_cast<int32_t>(~rankInverse); }
    unsigned __int128 Key() const { return std::bit_cast<unsigned __int128>(*this); }
};
static_assert(sizeof(HeapEntry) == 16);

inline bool Before(const HeapEntry& a, const HeapEntry& b) { return a.Key() < b.Key(); }

// The node store and open list shared by every finder. Only the finder whose search serial matches
// `serial` may read it.
//
// The open list is a 4-ary min-heap without positions: a cheaper path or a move to the head pushes
// the node again, and the older entry, now stale (another f, another rank, or a closed node), is
// dropped when it reaches the top. The live entry always sorts before the stale ones of its node,
// since f only falls and the rank only rises, so the order is that of a heap with decrease-key,
// without writing heap positions into the nodes.
//
// In front of the heap runs a lane: a stack whose every entry sorts before the one beneath it. A
// pushed entry that sorts before the lane's top goes there in O(1) instead of climbing the heap.
// That is the common case: new nodes carry the highest rank, and on a grid most of them tie with
// or undercut the node just expanded. The open list's first entry is the better of the two tops.
struct SharedStore {
    std::vector<TLink> nodes;
    std::vector<HeapEntry> heap;
    std::vector<HeapEntry> lane;
    bool topInLane = false;  // where the entry Top answered lies
    // Slots of nodes that were open when pushed, oldest first; closed ones are dropped from the top
    // when the head has to move on, so the top is always the most recently met open node.
    std::vector<int> metOrder;
    int iUsed = 1;
    int head = 0;
    uint64_t serial = 0;
    const AstartFinder* searching = nullptr;

    SharedStore() : nodes(AstartFinder::MAX_NODE) {
        heap.reserve(4 * AstartFinder::MAX_NODE);
        lane.reserve(AstartFinder::MAX_NODE);
        metOrder.reserve(AstartFinder::MAX_NODE);
    }

    int32_t RankOf(int slot) const { return slot == head ? INT_MAX : slot; }

    // Empties the open list and hands out slots from 1 again.
    void Reset() {
        heap.clear();
        lane.clear();
        metOrder.clear();
        iUsed = 1;
        head = 0;
    }

    void Push(HeapEntry e) {
        if (lane.empty() || Before(e, lane.back())) {
            lane.push_back(e);
            return;
        }
        size_t pos = heap.size();
        heap.push_back(e);
        while (pos > 0) {
            const size_t parent = (pos - 1) >> 2;
            if (!Before(e, heap[parent])) break;
            heap[pos] = heap[parent];
            pos = parent;
        }
        heap[pos] = e;
    }

    void PopTop() {
        if (topInLane) lane.pop_back();
        else PopHeap();
    }

    void PopHeap() {
        const HeapEntry e = heap.back();
        heap.pop_back();
        const size_t n = heap.size();
        if (n == 0) return;
        size_t pos = 0;
        for (;;) {
            const size_t first = 4 * pos + 1;
            if (first >= n) break;
            size_t best = first;
            const size_t last = std::min(first + 4, n);
            for (size_t c = first + 1; c < last; ++c)
                if (Before(heap[c], heap[best])) best = c;
            if (!Before(heap[best], e)) break;
            heap[pos] = heap[best];
            pos = best;
        }
        heap[pos] = e;
    }

    bool IsLive(const HeapEntry& e) const {
        const TLink& node = nodes[static_cast<size_t>(e.slot)];
        return node.index != 0 && static_cast<uint64_t>(node.f) == e.f && e.Rank() == RankOf(static_cast<int>(e.slot));
    }

    // The open node of lowest f (ties as above), or 0 when none is left.
    int Top() {
        for (;;) {
            const bool hasLane = !lane.empty(), hasHeap = !heap.empty();
            if (!hasLane && !hasHeap) return 0;
            topInLane = hasLane && (!hasHeap || Before(lane.back(), heap.front()));
            const HeapEntry& e = topInLane ? lane.back() : heap.front();
            if (IsLive(e)) return static_cast<int>(e.slot);
            PopTop();
        }
    }

    // The head was closed: the next head is the most recently met open node.
    void MoveHeadOn() {
        while (!metOrder.empty() && nodes[static_cast<size_t>(metOrder.back())].index == 0) metOrder.pop_back();
        if (metOrder.empty()) {
            head = 0;
            return;
        }
        head = metOrder.back();
        Push(HeapEntry{nodes[static_cast<size_t>(head)].f, INT_MAX, head});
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

// Neighbours in offering order, with their step costs. In 6-direction mode the shifted rows reach
// one column further right in the rows above and below.
struct Step {
    int dx, dy, cost;
};
constexpr Step Straight4[] = {{0, -1, 5}, {-1, 0, 5}, {1, 0, 5}, {0, 1, 5}};
constexpr Step Compass8[] = {{0, -1, 5}, {1, -1, 7}, {-1, -1, 7}, {-1, 0, 5},
                             {1, 0, 5},  {1, 1, 7},  {-1, 1, 7},  {0, 1, 5}};
constexpr Step HexPlain[] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}};
constexpr Step HexShifted[] = {{1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}};

inline int64_t Abs64(int w) { return w < 0 ? -static_cast<int64_t>(w) : static_cast<int64_t>(w); }
inline int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

AstartFinder::AstartFinder() = default;
AstartFinder::~AstartFinder() = default;

bool AstartFinder::OwnsSharedStore() const {
    return m_searchSerial != 0 && m_searchSerial == Store().serial;
}

struct AstartFinder::SearchContext {
    SharedStore& store;
    TLink* nodes;
    CellState* cells;
    unsigned width;
    unsigned height;
    uint32_t generation;
    int64_t endX;
    int64_t endY;
    const WeightCall* weigh;  // null: every weight 0
    bool checkBlock;
};

// The weight function asked about every cell a search meets, prepared once per search (a Lua
// function is called without per-cell set-up).
struct AstartFinder::WeightCall : engine::lua::RepeatCall<int(const ByteArray&, int)> {
    using RepeatCall::RepeatCall;
};

std::optional<AstartFinder::WeightCall> AstartFinder::PrepareWeights() const {
    if (!m_param || !m_param->WeightFunc) return std::nullopt;
    return std::optional<WeightCall>(std::in_place, m_param->WeightFunc, m_blockBuffer);
}

AstartFinder::SearchContext AstartFinder::MakeContext(const std::optional<WeightCall>& weigh) {
    SharedStore& s = Store();
    const AstartParam* param = m_param.get();
    return SearchContext{s,
                         s.nodes.data(),
                         m_cells.data(),
                         static_cast<unsigned>(m_width),
                         static_cast<unsigned>(m_height),
                         m_generation,
                         m_endPos.x,
                         m_endPos.y,
                         weigh ? &*weigh : nullptr,
                         param && param->CheckBlock};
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
    s.Reset();
    m_startPos = engine::Vector3Int(from.x, from.y, 0);
    m_endPos = engine::Vector3Int(to.x, to.y, 0);

    const std::optional<WeightCall> weigh = PrepareWeights();
    SearchContext context = MakeContext(weigh);
    Offer(context, from.x, from.y, 0, 0);
    // A blocked start leaves the open list empty: the expansion answers 0, after the budget check.
    if (s.iUsed == 1) return iMaxStep < 0 ? StepBudgetSpent : 0;
    return Expand(iMaxStep, weigh);
}

uint32_t AstartFinder::FindNext(int iMaxStep) {
    SharedStore& s = Store();
    if (s.searching || !OwnsSharedStore() || !m_blockBuffer) return 0;
    SearchGuard guard(s, this);
    return Expand(iMaxStep, PrepareWeights());
}

__attribute__((always_inline)) inline void AstartFinder::Offer(SearchContext& c, int x, int y, int64_t h, int father) {
    if (static_cast<unsigned>(x) >= c.width || static_cast<unsigned>(y) >= c.height) return;
    const int cellIndex = x + y * static_cast<int>(c.width);
    CellState* cell = c.cells + cellIndex;
    SharedStore& s = c.store;
    if (cell->stamp == c.generation) {
        if (cell->slot < 0) return;  // closed
        TLink& node = c.nodes[cell->slot];
        const int64_t cost = h + Abs64(node.w);
        if (cost >= node.h) return;
        node.father = father;
        node.h = cost;
        node.f = cost + 5 * (Abs64(c.endX - x) + Abs64(c.endY - y));
        s.Push(HeapEntry{node.f, s.RankOf(cell->slot), cell->slot});
        return;
    }
    // LoadData is refused while this finder searches, so `cell` stays valid across the call.
    const int w = c.weigh ? (*c.weigh)(cellIndex) : 0;
    if (w < 0 && c.checkBlock) return;
    const int64_t cost = h + Abs64(w);

    const int slot = s.iUsed++;
    TLink& node = c.nodes[slot];
    node.h = cost;
    node.x = x;
    node.y = y;
    node.f = cost + 5 * (Abs64(c.endX - x) + Abs64(c.endY - y));
    node.w = w;
    node.father = father;
    node.index = slot;
    int32_t rank = slot;
    if (s.head == 0) {
        s.head = slot;
        rank = INT_MAX;
    }
    s.Push(HeapEntry{node.f, rank, slot});
    s.metOrder.push_back(slot);
    cell->stamp = c.generation;
    cell->slot = slot;
}

uint32_t AstartFinder::Expand(int iMaxStep, const std::optional<WeightCall>& weigh) {
    SharedStore& s = Store();
    const AstartParam* param = m_param.get();
    const int dirNum = param ? param->DirNum : 8;
    const bool hexSwap = param ? param->HexYSwap : false;
    if (iMaxStep < 0) return StepBudgetSpent;

    SearchContext c = MakeContext(weigh);
    TLink* const nodes = c.nodes;
    const Step* steps = nullptr;  // any other DirNum expands nothing
    int stepCount = 0;
    if (dirNum == 4) steps = Straight4, stepCount = 4;
    else if (dirNum == 8) steps = Compass8, stepCount = 8;
    else if (dirNum == 6) steps = HexPlain, stepCount = 6;
    int expanded = 0;
    for (;;) {
        if (s.head != 0 && nodes[s.head].index == 0) s.MoveHeadOn();
        const int slot = s.Top();
        if (slot == 0) return 0;
        TLink& node = nodes[slot];
        if (node.x == m_endPos.x && node.y == m_endPos.y) {
            m_rootLink = slot;
            uint32_t length = 0;
            for (int n = slot; n != 0; n = nodes[n].father) ++length;
            return length;
        }
        // A continuation after the node budget stop may still take the goal, but never grows the
        // store past its last slot.
        if (s.iUsed >= MAX_NODE - 10) return 0;

        s.PopTop();
        node.index = 0;
        const int x = node.x;
        const int y = node.y;
        const int64_t h = node.h;
        c.cells[x + y * m_width].slot = -slot;
        const Step* step = steps;
        const Step* end = steps + stepCount;
        if (dirNum == 6 && (((y & 1) != 0) != hexSwap)) {  // shifted row
            step = HexShifted;
            end = HexShifted + 6;
        }
        for (; step != end; ++step) Offer(c, x + step->dx, y + step->dy, h + step->cost, slot);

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


ENGINE_REGISTER(AstartFinder) {
    using F = AstartFinder;
    engine::lua::Class<F>("VIror.AstartFinder")
        .Constructor([] { return std::make_shared<F>(); })
        .Constant("MAX_NODE", F::MAX_NODE)
        .Method("SetAstartParam", &F::SetAstartParam)
        .Method("LoadData", &F::LoadData)
        .Method("Find", &F::Find)
        .Method("FindNext", &F::FindNext)
        // (list) -> found, filled in place; (nothing) -> found, a new list.
        .Method("GetPointList", [](const F& f, const engine::lua::SharedList<engine::Vector3Int>& out) {
            return out ? f.GetPointList(*out) : false;
        })
        .Method("GetPointList", [](const F& f) {
            auto out = std::make_shared<std::vector<engine::Vector3Int>>();
            const bool found = f.GetPointList(*out);
            return std::make_tuple(found, out);
        });
}

}  // namespace VIror
