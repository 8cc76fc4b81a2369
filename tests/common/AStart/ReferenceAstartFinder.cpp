/*
 * Runs a best-first grid search that can be paused and resumed. Find resets the per-cell buffers
 * sized by LoadData and offers the start cell; FindNext then repeatedly takes the open node with
 * the lowest f, closes it and offers its neighbours. The open list lives in members, so a paused
 * search goes on where it stopped. Once the goal is the lowest node, its father chain is the path
 * that GetPointList reads.
 */
#include "common/AStart/ReferenceAstartFinder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace testing_support {

namespace {
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }
}  // namespace

ReferenceAstartFinder::ReferenceAstartFinder() : m_linkBuffer(MaxNode, nullptr) {}
ReferenceAstartFinder::~ReferenceAstartFinder() = default;

// Drops any earlier search first, so FindNext answers 0 until a new Find passes its checks. Data
// longer than width * height is accepted; the cell count must fit an int because cells are indexed
// by int.
bool ReferenceAstartFinder::LoadData(int width, int height, VIror::ByteArray data) {
    m_rootLink = nullptr;
    m_openNodeList = nullptr;
    m_searchLive = false;
    const int64_t cells = static_cast<int64_t>(width) * height;
    if (!data || width < 0 || height < 0 || cells > INT_MAX || static_cast<int64_t>(data->size()) < cells) {
        m_width = m_height = 0;
        m_hasBuffers = false;
        m_blockBuffer.reset();
        return false;
    }
    m_width = width;
    m_height = height;
    m_distanceBuffer.assign(static_cast<size_t>(cells), INT64_MAX);
    m_closeListBuffer.assign(static_cast<size_t>(cells), false);
    m_openListBuffer.assign(static_cast<size_t>(cells), 0);
    m_hasBuffers = true;
    m_blockBuffer = std::move(data);
    return true;
}

ReferenceAstartFinder::TLink* ReferenceAstartFinder::NewRecord() {
    if (!m_pool.empty()) {
        TLink* r = m_pool.back();
        m_pool.pop_back();
        return r;
    }
    m_records.push_back(std::make_unique<TLink>());
    return m_records.back().get();
}

uint32_t ReferenceAstartFinder::Find(engine::Vector3Int from, engine::Vector3Int to, int iMaxStep) {
    m_rootLink = nullptr;
    m_expansions = 0;
    const bool fromInside = from.x >= 0 && from.x < m_width && from.y >= 0 && from.y < m_height;
    const bool toInside = to.x >= 0 && to.x < m_width && to.y >= 0 && to.y < m_height;
    if (!m_hasBuffers || !m_blockBuffer || !fromInside || !toInside) {
        m_searchLive = false;  // nothing to continue
        return 0;
    }
    m_searchLive = true;

    std::fill(m_distanceBuffer.begin(), m_distanceBuffer.end(), INT64_MAX);
    std::fill(m_openListBuffer.begin(), m_openListBuffer.end(), 0);
    std::fill(m_closeListBuffer.begin(), m_closeListBuffer.end(), false);
    // Records go back to the pool cleared, so none keeps a father or next pointer into the old
    // search.
    for (TLink*& slot : m_linkBuffer) {
        if (slot) {
            slot->Clear();
            m_pool.push_back(slot);
            slot = nullptr;
        }
    }
    m_startPos = from;
    m_endPos = to;
    // Slot 0 is never handed out, since 0 in m_openListBuffer means the cell has no open node.
    m_iUsed = 1;
    m_openNodeList = nullptr;

    Offer(from.x, from.y, 0, nullptr);  // a blocked start leaves the open list empty
    return FindNext(iMaxStep);
}

void ReferenceAstartFinder::Offer(int x, int y, int64_t h, TLink* father) {
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return;
    const int cell = x + y * m_width;
    // A closed cell is final, even when this route would be cheaper.
    if (m_closeListBuffer[static_cast<size_t>(cell)]) return;

    TLink* open = nullptr;
    const int slot = m_openListBuffer[static_cast<size_t>(cell)];
    if (slot != 0 && m_linkBuffer[static_cast<size_t>(slot)] && m_linkBuffer[static_cast<size_t>(slot)]->index != 0)
        open = m_linkBuffer[static_cast<size_t>(slot)];

    int w = 0;
    if (open) {
        w = open->w;
    } else if (m_param && m_param->WeightFunc) {
        w = m_param->WeightFunc(m_blockBuffer, cell);
    }
    if (w < 0 && m_param && m_param->CheckBlock) return;
    // A negative weight that does not block costs its absolute value: h 10 and w -3 give 13.
    const int64_t cost = h + Abs64(w);

    TLink* node = open;
    if (open) {
        // Only a strictly cheaper route rewrites an open node, which keeps its slot and list
        // position.
        if (cost >= m_distanceBuffer[static_cast<size_t>(cell)]) return;
    } else {
        TLink*& record = m_linkBuffer[static_cast<size_t>(m_iUsed)];
        if (!record) record = NewRecord();
        node = record;
        node->index = m_iUsed;
        node->x = x;
        node->y = y;
        node->next = nullptr;
        if (!m_openNodeList) {
            m_openNodeList = node;
        } else {
            // New nodes go in second, which settles ties in TakeLowest: the head wins, then the
            // newest node.
            node->next = m_openNodeList->next;
            m_openNodeList->next = node;
        }
        m_openListBuffer[static_cast<size_t>(cell)] = m_iUsed;
        ++m_iUsed;
    }
    node->father = father;
    node->h = cost;
    // The estimate is 5 per cell of Manhattan distance: cost 7 at (1, 1) with the goal at (4, 3)
    // gives 7 + 5 * 5 = 32.
    node->f = cost + 5 * (Abs64(m_endPos.x - x) + Abs64(m_endPos.y - y));
    node->w = w;
    m_distanceBuffer[static_cast<size_t>(cell)] = cost;
}

ReferenceAstartFinder::TLink* ReferenceAstartFinder::TakeLowest() {
    TLink* best = nullptr;
    int64_t bestF = INT64_MAX;
    TLink* prev = nullptr;
    TLink* n = m_openNodeList;
    while (n) {
        TLink* next = n->next;
        // Index 0 marks a node that FindNext closed but left linked; it is unlinked here, on the
        // next scan.
        if (n->index == 0) {
            if (prev) prev->next = next;
            else m_openNodeList = next;
            n->next = nullptr;
        } else {
            if (n->f < bestF) {
                bestF = n->f;
                best = n;
            }
            prev = n;
        }
        n = next;
    }
    return best;
}

// Answers the number of cells on the path, both ends included; 0 when there is no live search, no
// path or too few slots left; 0xFFFFFFFF when the step budget ran out and another call can
// continue.
uint32_t ReferenceAstartFinder::FindNext(int iMaxStep) {
    m_expansions = 0;
    if (!m_searchLive) return 0;
    const int dirNum = m_param ? m_param->DirNum : 8;
    const bool hexSwap = m_param ? m_param->HexYSwap : false;
    if (iMaxStep < 0) return 0xFFFFFFFFu;
    int count = 0;
    for (;;) {
        TLink* node = TakeLowest();
        if (!node) return 0;
        if (node->x == m_endPos.x && node->y == m_endPos.y) {
            m_rootLink = node;
            uint32_t length = 0;
            for (TLink* n = node; n; n = n->father) ++length;
            return length;
        }
        // One expansion adds at most 8 nodes, so stopping 10 slots short keeps m_iUsed inside
        // m_linkBuffer.
        if (m_iUsed >= MaxNode - 10) return 0;
        const int cell = node->x + node->y * m_width;
        node->index = 0;
        m_openListBuffer[static_cast<size_t>(cell)] = 0;
        m_closeListBuffer[static_cast<size_t>(cell)] = true;
        ++m_expansions;

        const int x = node->x, y = node->y;
        const int64_t h = node->h;
        if (dirNum == 4) {
            const int d[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
            for (const auto& v : d) Offer(x + v[0], y + v[1], h + 5, node);
        } else if (dirNum == 8) {
            const int d[8][3] = {{0, -1, 5}, {1, -1, 7}, {-1, -1, 7}, {-1, 0, 5},
                                 {1, 0, 5},  {1, 1, 7},  {-1, 1, 7},  {0, 1, 5}};
            for (const auto& v : d) Offer(x + v[0], y + v[1], h + v[2], node);
        } else if (dirNum == 6) {
            // With hexSwap off, odd rows are shifted: (2, 3) has xs = 3 and neighbours (3, 4), (3,
            // 3), (3, 2), (2, 2), (1, 3) and (2, 4). A step here adds no cost of its own, only the
            // cell weight.
            const bool shifted = hexSwap ? (y % 2 == 0) : (y % 2 != 0);
            const int xs = x + (shifted ? 1 : 0);
            const int d[6][2] = {{xs, y + 1}, {x + 1, y}, {xs, y - 1}, {xs - 1, y - 1}, {x - 1, y}, {xs - 1, y + 1}};
            for (const auto& v : d) Offer(v[0], v[1], h, node);
        }

        if (m_iUsed >= MaxNode - 10) return 0;
        ++count;
        // Checked after the expansion, so iMaxStep 0 still expands one node and 3 expands four
        // before pausing.
        if (count > iMaxStep) return 0xFFFFFFFFu;
    }
}

bool ReferenceAstartFinder::GetPointList(std::vector<engine::Vector3Int>& outList) const {
    if (!m_rootLink) return false;
    const size_t base = outList.size();
    // The chain runs from goal to start, so the part appended here is reversed afterwards; z
    // carries the cell's weight.
    for (TLink* n = m_rootLink; n; n = n->father) outList.emplace_back(n->x, n->y, n->w);
    std::reverse(outList.begin() + static_cast<std::ptrdiff_t>(base), outList.end());
    return true;
}

int64_t ReferenceAstartFinder::LastPathCost() const { return m_rootLink ? m_rootLink->h : -1; }

}  // namespace testing_support
