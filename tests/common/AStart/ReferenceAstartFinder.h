#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "VIror/Core/AStart/AstartParam.h"
#include "engine/math/Vector.h"

namespace testing_support {

// The grid search written the plain way, as the oracle for VIror::AstartFinder: a linked open list
// scanned from its head at every expansion, node records from a pool stored slot by slot, and every
// per-cell buffer and node slot cleared before each search. Costs are 64-bit. Slow on purpose;
// tests and benchmarks only.
class ReferenceAstartFinder {
public:
    static constexpr int MaxNode = 90000;

    ReferenceAstartFinder();
    ~ReferenceAstartFinder();
    ReferenceAstartFinder(const ReferenceAstartFinder&) = delete;
    ReferenceAstartFinder& operator=(const ReferenceAstartFinder&) = delete;

    void SetAstartParam(std::shared_ptr<VIror::AstartParam> param) { m_param = std::move(param); }
    bool LoadData(int width, int height, VIror::ByteArray data);
    uint32_t Find(engine::Vector3Int from, engine::Vector3Int to, int iMaxStep);
    uint32_t FindNext(int iMaxStep);
    bool GetPointList(std::vector<engine::Vector3Int>& outList) const;

    // Nodes expanded (closed) by the last Find or FindNext call.
    int LastExpansions() const { return m_expansions; }
    // Cost of the last path found (h of its goal node); -1 without one.
    int64_t LastPathCost() const;

private:
    struct TLink {
        int64_t h = 0;
        int x = 0, y = 0;
        int64_t f = 0;
        int w = 0;
        TLink* father = nullptr;
        int index = 0;
        TLink* next = nullptr;
        void Clear() { *this = TLink{}; }
    };

    void Offer(int x, int y, int64_t h, TLink* father);
    TLink* TakeLowest();
    TLink* NewRecord();

    int m_width = 0, m_height = 0;
    engine::Vector3Int m_startPos, m_endPos;
    std::vector<int64_t> m_distanceBuffer;
    std::vector<bool> m_closeListBuffer;
    std::vector<int> m_openListBuffer;
    VIror::ByteArray m_blockBuffer;
    bool m_hasBuffers = false;
    bool m_searchLive = false;  // a search passed its checks since the last LoadData
    TLink* m_rootLink = nullptr;
    TLink* m_openNodeList = nullptr;
    int m_iUsed = 1;
    std::shared_ptr<VIror::AstartParam> m_param;
    std::vector<TLink*> m_linkBuffer;
    std::vector<std::unique_ptr<TLink>> m_records;  // every record ever made
    std::vector<TLink*> m_pool;                     // records free for reuse
    int m_expansions = 0;
};

}  // namespace testing_support
