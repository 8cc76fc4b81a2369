// Grid searches on 320 x 320 cells: the finder against the plain reference finder (linear open
// list, full resets; tests/common) and against Boost.Graph's A* on the same graph (same step costs,
// cell weights and 5 x Manhattan estimate). Boost runs astar_search_no_init and resets only the
// vertices a search touched, as the finder does, so short searches cost both what they touch. Its
// graph is built once outside the timing, as the finder's layer is loaded once (LoadData): building
// a 102,400-vertex graph per search would time the build, not the search. The path costs of both
// are printed: with the 5 x Manhattan estimate neither is bound to find the cheapest path.
// Each scenario reports searches and expanded nodes per second for all three and the finder's
// speed-up over each. The finder and the reference must agree exactly (results and paths); Boost is
// compared by path cost only, as it may reopen nodes and keeps no tie order. A build without
// Boost.Graph (VI_HAVE_BOOST_GRAPH 0, see bench/CMakeLists.txt) runs the finder against the
// reference alone and says so in each label.
#include <benchmark/benchmark.h>

#if VI_HAVE_BOOST_GRAPH
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#endif
#include <chrono>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "VIror/Core/AStart/AstartFinder.h"
#include "common/AStart/ReferenceAstartFinder.h"
#include "engine/lua/LuaEnv.h"

namespace {

using engine::Vector3Int;
using VIror::ByteArray;

constexpr int Size = 320;
constexpr uint32_t Spent = 0xFFFFFFFFu;

struct Scenario {
    const char* name;
    int dirNum;
    int maxStep;
    int obstaclePercent;
    bool weighted;    // random cell weights 0..20
    bool enclosed;    // the goal corner is walled off
    int searches;     // searches per round
    bool shortHops;   // random pairs a few cells apart instead of corner to corner
    uint32_t seed;
};

const Scenario Scenarios[] = {
    {"Open4_Budget1000", 4, 1000, 0, false, false, 1, false, 1},
    {"Open4_Budget100000", 4, 100000, 0, false, false, 1, false, 1},
    {"Open8_Budget1000", 8, 1000, 0, false, false, 1, false, 1},
    {"Open8_Budget100000", 8, 100000, 0, false, false, 1, false, 1},
    {"Obstacles30_4", 4, 100000, 30, false, false, 1, false, 11},
    {"Obstacles30_8", 8, 100000, 30, false, false, 1, false, 12},
    {"Unreachable8_NodeBudget", 8, 1000000, 0, false, true, 1, false, 13},
    {"Hex6_Weighted_Budget5000", 6, 5000, 10, true, false, 1, false, 14},
    {"Short100_8_Obstacles30", 8, 1000, 30, false, false, 100, true, 15},
};

struct World {
    ByteArray layer;
    std::vector<int> weights;  // by cell byte
    std::vector<std::pair<Vector3Int, Vector3Int>> searches;
};

World MakeWorld(const Scenario& s) {
    World w;
    std::mt19937 rng(s.seed);
    w.layer = std::make_shared<std::vector<uint8_t>>(size_t(Size * Size), 0);
    // Byte 0: free, 1: blocked, 2..22: weight 0..20.
    w.weights = {0, -1};
    for (int k = 0; k <= 20; ++k) w.weights.push_back(k);
    std::uniform_int_distribution<int> percent(0, 99), weight(2, 22);
    for (uint8_t& cell : *w.layer) {
        if (percent(rng) < s.obstaclePercent) cell = 1;
        else if (s.weighted) cell = uint8_t(weight(rng));
    }
    auto at = [&](int x, int y) -> uint8_t& { return (*w.layer)[size_t(x + y * Size)]; };
    if (s.enclosed) {
        for (int i = Size - 4; i < Size; ++i) at(Size - 4, i) = at(i, Size - 4) = 1;
    }
    if (!s.shortHops) {
        // Corners and their straight neighbours free, so the search leaves the start.
        at(0, 0) = at(1, 0) = at(0, 1) = 0;
        at(Size - 1, Size - 1) = at(Size - 2, Size - 1) = at(Size - 1, Size - 2) = 0;
        w.searches.push_back({{0, 0}, {Size - 1, Size - 1}});
        return w;
    }
    std::uniform_int_distribution<int> coord(0, Size - 1), hop(-12, 12);
    while (int(w.searches.size()) < s.searches) {
        const int x = coord(rng), y = coord(rng);
        const int tx = std::clamp(x + hop(rng), 0, Size - 1), ty = std::clamp(y + hop(rng), 0, Size - 1);
        at(x, y) = at(tx, ty) = 0;
        w.searches.push_back({{x, y}, {tx, ty}});
    }
    return w;
}

std::shared_ptr<VIror::AstartParam> MakeParam(const Scenario& s, const World& w, bool hexYSwap) {
    auto param = std::make_shared<VIror::AstartParam>();
    param->DirNum = s.dirNum;
    param->HexYSwap = hexYSwap;
    const std::vector<int>* weights = &w.weights;
    param->WeightFunc = [weights](const ByteArray& layer, int index) { return (*weights)[(*layer)[size_t(index)]]; };
    return param;
}

#if VI_HAVE_BOOST_GRAPH
// ---- Boost.Graph on the same grid ----

struct EdgeCost {
    int64_t weight;
};
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeCost>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// Edges u -> v for every enterable v that the finder would offer from u, at step cost + |w(v)|.
Graph BuildGraph(const Scenario& s, const World& w, bool hexYSwap) {
    std::vector<std::pair<int, int>> edges;
    std::vector<EdgeCost> costs;
    auto weightOf = [&](int x, int y) { return w.weights[(*w.layer)[size_t(x + y * Size)]]; };
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            std::vector<std::array<int, 3>> next;
            if (s.dirNum == 4) {
                next = {{x, y - 1, 5}, {x - 1, y, 5}, {x + 1, y, 5}, {x, y + 1, 5}};
            } else if (s.dirNum == 8) {
                next = {{x, y - 1, 5}, {x + 1, y - 1, 7}, {x - 1, y - 1, 7}, {x - 1, y, 5},
                        {x + 1, y, 5}, {x + 1, y + 1, 7}, {x - 1, y + 1, 7}, {x, y + 1, 5}};
            } else {
                const int xs = x + ((((y & 1) != 0) != hexYSwap) ? 1 : 0);
                next = {{xs, y + 1, 0}, {x + 1, y, 0}, {xs, y - 1, 0}, {xs - 1, y - 1, 0}, {x - 1, y, 0}, {xs - 1, y + 1, 0}};
            }
            for (const auto& n : next) {
                if (n[0] < 0 || n[0] >= Size || n[1] < 0 || n[1] >= Size) continue;
                const int wv = weightOf(n[0], n[1]);
                if (wv < 0) continue;
                edges.push_back({x + y * Size, n[0] + n[1] * Size});
                costs.push_back({n[2] + int64_t(wv)});
            }
        }
    }
    return Graph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), costs.begin(), Size * Size);
}

struct FoundGoal {};
struct BudgetSpent {};

// Stops at the goal or the budget, and notes every vertex the search discovered (the only ones
// whose maps it changed), so the next search resets just those.
class BudgetVisitor : public boost::default_astar_visitor {
public:
    BudgetVisitor(Vertex goal, long budget, long* examined, std::vector<Vertex>* touched)
        : m_goal(goal), m_budget(budget), m_examined(examined), m_touched(touched) {}
    void discover_vertex(Vertex u, const Graph&) { m_touched->push_back(u); }
    void examine_vertex(Vertex u, const Graph&) {
        if (u == m_goal) throw FoundGoal();
        if (++*m_examined > m_budget) throw BudgetSpent();
    }

private:
    Vertex m_goal;
    long m_budget;
    long* m_examined;
    std::vector<Vertex>* m_touched;
};

class Manhattan : public boost::astar_heuristic<Graph, int64_t> {
public:
    explicit Manhattan(Vertex goal) : m_gx(int(goal) % Size), m_gy(int(goal) / Size) {}
    int64_t operator()(Vertex v) const { return 5 * (std::abs(int(v) % Size - m_gx) + std::abs(int(v) / Size - m_gy)); }

private:
    int m_gx, m_gy;
};

struct BoostSearch {
    const Graph& graph;
    std::vector<Vertex> predecessor;
    std::vector<int64_t> distance, rank;
    std::vector<boost::default_color_type> color;
    std::vector<Vertex> touched;
    // The maps start as astar_search would set them, once; each search then resets only what it
    // touched (astar_search_no_init), as the finder does.
    explicit BoostSearch(const Graph& g)
        : graph(g), predecessor(Size * Size), distance(Size * Size, INT64_MAX), rank(Size * Size, INT64_MAX),
          color(Size * Size, boost::white_color) {
        for (size_t v = 0; v < predecessor.size(); ++v) predecessor[v] = Vertex(v);
        touched.reserve(Size * Size);
    }

    // The goal's cost, or -1 when the budget ran out or the goal is unreachable. Adds the vertices
    // it examined to `examined`.
    int64_t Run(Vector3Int from, Vector3Int to, long budget, long& examinedTotal) {
        long examined = 0;
        const Vertex start = Vertex(from.x + from.y * Size), goal = Vertex(to.x + to.y * Size);
        auto index = boost::get(boost::vertex_index, graph);
        const Manhattan h(goal);
        touched.clear();
        distance[start] = 0;
        rank[start] = h(start);
        int64_t cost = -1;
        try {
            boost::astar_search_no_init(graph, start, h, BudgetVisitor(goal, budget, &examined, &touched),
                                        boost::make_iterator_property_map(predecessor.begin(), index),
                                        boost::make_iterator_property_map(rank.begin(), index),
                                        boost::make_iterator_property_map(distance.begin(), index),
                                        boost::get(&EdgeCost::weight, graph),
                                        boost::make_iterator_property_map(color.begin(), index), index,
                                        std::less<int64_t>(), boost::closed_plus<int64_t>(INT64_MAX), INT64_MAX,
                                        int64_t(0));
        } catch (const FoundGoal&) {
            cost = distance[goal];
        } catch (const BudgetSpent&) {
        }
        touched.push_back(start);
        for (Vertex v : touched) {
            predecessor[v] = v;
            distance[v] = rank[v] = INT64_MAX;
            color[v] = boost::white_color;
        }
        examinedTotal += examined;
        return cost;
    }
};
#endif

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class Finder>
struct Outcome {
    std::vector<uint32_t> results;
    std::vector<std::vector<Vector3Int>> paths;
};

template <class Finder>
Outcome<Finder> SearchAll(Finder& finder, const World& w, int maxStep) {
    Outcome<Finder> out;
    for (const auto& [from, to] : w.searches) {
        out.results.push_back(finder.Find(from, to, maxStep));
        out.paths.emplace_back();
        finder.GetPointList(out.paths.back());
    }
    return out;
}

void BM_GridSearch(benchmark::State& state) {
    const Scenario& s = Scenarios[state.range(0)];
#if VI_HAVE_BOOST_GRAPH
    state.SetLabel(s.name);
#else
    state.SetLabel(std::string(s.name) + " (no Boost baseline: Boost.Graph was not found)");
#endif
    const World w = MakeWorld(s);
    const bool hexYSwap = false;

    VIror::AstartFinder finder;
    finder.LoadData(Size, Size, w.layer);
    finder.SetAstartParam(MakeParam(s, w, hexYSwap));
    testing_support::ReferenceAstartFinder reference;
    reference.LoadData(Size, Size, w.layer);
    reference.SetAstartParam(MakeParam(s, w, hexYSwap));
#if VI_HAVE_BOOST_GRAPH
    const Graph graph = BuildGraph(s, w, hexYSwap);
    BoostSearch boostSearch(graph);
#endif

    // Expansions per round (the finder expands exactly what the reference does) and path costs.
    long expansions = 0;
    int64_t referenceCost = 0, boostCost = 0;
    int found = 0, boostFound = 0;
    for (const auto& [from, to] : w.searches) {
        const uint32_t r = reference.Find(from, to, s.maxStep);
        expansions += reference.LastExpansions();
        if (r != 0 && r != Spent) {
            ++found;
            referenceCost += reference.LastPathCost();
        }
    }
#if VI_HAVE_BOOST_GRAPH
    // Boost gets the same step budget; where the finder stopped at the node budget (or ran out of
    // nodes), as many expansions as the finder made.
    std::vector<long> boostBudgets;
    for (const auto& [from, to] : w.searches) {
        const uint32_t r = reference.Find(from, to, s.maxStep);
        boostBudgets.push_back(r == 0 ? reference.LastExpansions() : long(s.maxStep) + 1);
        long examined = 0;
        const int64_t cost = boostSearch.Run(from, to, boostBudgets.back(), examined);
        if (cost >= 0) {
            ++boostFound;
            boostCost += cost;
        }
    }
#endif

    double finderSeconds = 0, referenceSeconds = 0, boostSeconds = 0;
    long boostExamined = 0;
    bool agree = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const auto fast = SearchAll(finder, w, s.maxStep);
        auto t1 = std::chrono::steady_clock::now();
        const auto slow = SearchAll(reference, w, s.maxStep);
        auto t2 = std::chrono::steady_clock::now();
#if VI_HAVE_BOOST_GRAPH
        for (size_t i = 0; i < w.searches.size(); ++i)
            boostSearch.Run(w.searches[i].first, w.searches[i].second, boostBudgets[i], boostExamined);
#endif
        auto t3 = std::chrono::steady_clock::now();
        finderSeconds += Seconds(t1 - t0);
        referenceSeconds += Seconds(t2 - t1);
        boostSeconds += Seconds(t3 - t2);  // stays 0 without the baseline
        agree = agree && fast.results == slow.results && fast.paths == slow.paths;
        benchmark::DoNotOptimize(fast);
    }
    if (!agree) state.SkipWithError("the finder and the reference disagree");

    const double rounds = double(state.iterations());
    const double searches = rounds * double(w.searches.size());
    state.counters["finder_searches/s"] = searches / finderSeconds;
    state.counters["reference_searches/s"] = searches / referenceSeconds;
    state.counters["finder_nodes/s"] = rounds * double(expansions) / finderSeconds;
    state.counters["reference_nodes/s"] = rounds * double(expansions) / referenceSeconds;
    state.counters["vs_reference"] = referenceSeconds / finderSeconds;
    state.counters["expanded"] = double(expansions);
    state.counters["found"] = found;
    state.counters["path_cost"] = double(referenceCost);
    if (boostSeconds > 0) {
        state.counters["boost_searches/s"] = searches / boostSeconds;
        state.counters["boost_nodes/s"] = double(boostExamined) / boostSeconds;
        state.counters["vs_boost"] = boostSeconds / finderSeconds;
        state.counters["boost_found"] = boostFound;
        state.counters["boost_path_cost"] = double(boostCost);
    }
}

BENCHMARK(BM_GridSearch)->DenseRange(0, int(std::size(Scenarios)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The weighted hex scenario searched with the weight function written in Lua (made the way a
// script's `seeker.WeightFunc = function(layer, index) ... end` is) against the same search with
// the same function in C++. Reported as "lua/cpp"; the aim is at most 3.
void BM_GridSearchLuaWeight(benchmark::State& state) {
    const Scenario& s = Scenarios[7];
    state.SetLabel(s.name);
    const World w = MakeWorld(s);
    engine::lua::LuaEnv env;
    env.DoString("weights = {}");
    for (size_t i = 0; i < w.weights.size(); ++i)
        env.DoString("weights[" + std::to_string(i) + "] = " + std::to_string(w.weights[i]));
    auto luaWeight = env.Eval<VIror::AstartParam::WeightFunction>(
        "return function(layer, index) return weights[layer[index]] end");

    VIror::AstartFinder cpp, lua;
    cpp.LoadData(Size, Size, w.layer);
    cpp.SetAstartParam(MakeParam(s, w, false));
    lua.LoadData(Size, Size, w.layer);
    auto luaParam = MakeParam(s, w, false);
    luaParam->WeightFunc = luaWeight;
    lua.SetAstartParam(luaParam);

    double cppSeconds = 0, luaSeconds = 0;
    bool agree = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const auto a = SearchAll(cpp, w, s.maxStep);
        auto t1 = std::chrono::steady_clock::now();
        const auto b = SearchAll(lua, w, s.maxStep);
        auto t2 = std::chrono::steady_clock::now();
        cppSeconds += Seconds(t1 - t0);
        luaSeconds += Seconds(t2 - t1);
        agree = agree && a.results == b.results && a.paths == b.paths;
    }
    if (!agree) state.SkipWithError("the Lua and C++ weight functions gave different searches");
    state.counters["lua/cpp"] = luaSeconds / cppSeconds;
    state.counters["cpp_ms"] = cppSeconds * 1000 / double(state.iterations());
    state.counters["lua_ms"] = luaSeconds * 1000 / double(state.iterations());
}
BENCHMARK(BM_GridSearchLuaWeight)->Unit(benchmark::kMillisecond);

}  // namespace
