// Checks the direction of every #include in the tree against one table of allowed folder
// dependencies (kAreas below), and looks for circles of files that cross folders.
//
//   vi_include_check ROOT
//
// Every .h and .cpp below ROOT/{engine,src,tools,app,tests,bench} is read; comments are skipped.
// A quoted include is resolved the way the build resolves it: next to the including file first,
// then against ROOT, ROOT/src and (for tests and benchmarks) ROOT/tests. An include that resolves
// nowhere is a fault too: it names a file that is gone. Angle-bracket includes are system headers
// and are not followed.
//
// Each file belongs to the area of the longest matching prefix in kAreas. An include is allowed
// when it stays in its area or the target's area is in the includer's list. Then, over files
// grouped into units (a header and its source: the path without extension), any strongly
// connected set of units that spans more than one folder is a file circle, reported with one
// include of each step. A folder here is an area: its subfolders (detail/ too) belong to it, and a
// circle inside one area is that area's own business. Areas of one layer (the engine's feature
// folders, say) may include each other, but a circle between them fails the same way (a folder
// circle). Edges listed as pending exceptions are left out of both circle searches: they are
// known, and named.
//
// Prints one line per fault and exits 1 when there is any; exits 0 with a summary otherwise.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Area {
    std::string prefix;              // a folder below the root, "engine/core/"
    std::vector<std::string> mayUse;  // prefixes of the areas it may include
};

// The layers, lowest first. A prefix ending in '*' stands for every folder at that place that
// has no area of its own (the engine's feature folders, the test folders).
const std::vector<Area> kAreas = {
    {"engine/base/", {}},
    {"engine/lua/", {"engine/base/"}},
    {"engine/math/", {"engine/base/", "engine/lua/"}},
    {"engine/core/", {"engine/base/", "engine/lua/", "engine/math/"}},
    {"engine/*", {"engine/"}},  // assets, audio, compute, input, net, render, scene, tilemap, ui, ...
    {"src/VIror/Base/", {"engine/"}},
    {"src/VIror/Core/", {"engine/", "src/VIror/Base/"}},
    {"src/VIror/Lua/", {"engine/", "src/VIror/Base/", "src/VIror/Core/"}},
    {"src/VIror/Render/", {"engine/", "src/VIror/Base/", "src/VIror/Core/"}},
    {"src/VIror/Scene/", {"engine/", "src/VIror/Base/", "src/VIror/Core/", "src/VIror/Render/"}},
    {"src/XGame/", {"engine/", "src/VIror/"}},
    {"src/Test/", {"engine/", "src/VIror/", "src/XGame/"}},
    {"tools/lib/", {"engine/"}},
    {"tools/cli/", {"engine/", "tools/lib/"}},
    {"app/", {"engine/", "src/", "tools/lib/"}},
    {"tests/common/", {"engine/", "src/", "tools/lib/"}},
    {"tests/*", {"engine/", "src/", "tools/lib/", "tests/"}},
    {"bench/*", {"engine/", "src/", "tools/lib/", "tests/common/", "bench/"}},
};

// Edges the table forbids that are still in the tree, each to be removed by the change named.
// Nothing else may be added here without a note in docs/layout.md.
struct Pending {
    std::string fromArea, toArea, why;
};
const std::vector<Pending> kPendingExceptions = {};

// Trees of fixture files that break the rules on purpose (the checker's own tests).
const std::vector<std::string> kSkipped = {"tests/layering/fixtures/"};

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// The area of a root-relative path: the longest prefix; a '*' entry covers its folder's rest.
std::string AreaOf(const std::string& rel) {
    std::string best;
    for (const Area& a : kAreas) {
        std::string p = a.prefix;
        if (!p.empty() && p.back() == '*') {
            // "engine/*": the first folder below "engine/" that has no area of its own.
            const std::string base = p.substr(0, p.size() - 1);
            if (!StartsWith(rel, base)) continue;
            const size_t slash = rel.find('/', base.size());
            p = slash == std::string::npos ? base : rel.substr(0, slash + 1);
        } else if (!StartsWith(rel, p)) {
            continue;
        }
        if (p.size() > best.size()) best = p;
    }
    return best;
}

const Area* TableEntry(const std::string& area) {
    const Area* best = nullptr;
    size_t bestLen = 0;
    for (const Area& a : kAreas) {
        std::string p = a.prefix;
        if (!p.empty() && p.back() == '*') p.pop_back();
        if (StartsWith(area, p) && p.size() >= bestLen) {
            best = &a;
            bestLen = p.size();
        }
    }
    return best;
}

bool MayUse(const std::string& from, const std::string& to) {
    if (from == to) return true;
    const Area* a = TableEntry(from);
    if (!a) return false;
    return std::any_of(a->mayUse.begin(), a->mayUse.end(), [&](const std::string& p) { return StartsWith(to, p); });
}

// Removes // and /* */ comments (and keeps string literals intact enough for include lines).
std::string StripComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"' || c == '\n') inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                if (text[i] == '\n') out += '\n';  // keep line numbers
                ++i;
            }
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

struct Include {
    int line;
    std::string spelled;  // as written between the quotes
};

std::vector<Include> QuotedIncludes(const std::string& text) {
    std::vector<Include> out;
    std::istringstream in(StripComments(text));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
        i = line.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || line[i] != '"') continue;
        const size_t end = line.find('"', i + 1);
        if (end == std::string::npos) continue;
        out.push_back({n, line.substr(i + 1, end - i - 1)});
    }
    return out;
}

struct File {
    std::string rel;
    std::vector<Include> includes;
    std::vector<std::string> targets;  // resolved, parallel to includes; empty when unresolved
};

std::string Unit(const std::string& rel) {
    const size_t dot = rel.rfind('.');
    return dot == std::string::npos ? rel : rel.substr(0, dot);
}

// Tarjan's strongly connected components over a graph given by adjacency sets.
std::vector<std::vector<std::string>> Components(const std::map<std::string, std::set<std::string>>& graph) {
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> out;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        auto it = graph.find(v);
        if (it != graph.end())
            for (const std::string& w : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        if (low[v] == index[v]) {
            std::vector<std::string> comp;
            std::string w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                comp.push_back(w);
            } while (w != v);
            if (comp.size() > 1) {
                std::sort(comp.begin(), comp.end());
                out.push_back(std::move(comp));
            }
        }
    };
    for (const auto& [v, _] : graph)
        if (!index.count(v)) visit(v);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vi_include_check ROOT\n");
        return 2;
    }
    const fs::path root = fs::weakly_canonical(argv[1]);
    std::vector<File> files;
    for (const char* top : {"engine", "src", "tools", "app", "tests", "bench"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            if (!e.is_regular_file()) continue;
            const std::string ext = e.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            const std::string rel = fs::relative(e.path(), root).generic_string();
            if (std::any_of(kSkipped.begin(), kSkipped.end(), [&](const std::string& s) { return StartsWith(rel, s); }))
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files.push_back({rel, QuotedIncludes(text.str()), {}});
        }
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.rel < b.rel; });

    std::vector<std::string> faults;
    std::set<std::pair<std::string, std::string>> pendingSeen;
    std::map<std::string, std::set<std::string>> unitGraph, folderGraph;
    std::map<std::pair<std::string, std::string>, std::string> unitEdgeWhere, folderEdgeWhere;
    size_t includeCount = 0;

    for (File& f : files) {
        const fs::path dir = (root / f.rel).parent_path();
        std::vector<fs::path> searchPath = {dir, root, root / "src"};
        if (StartsWith(f.rel, "tests/") || StartsWith(f.rel, "bench/")) searchPath.push_back(root / "tests");
        const std::string fromArea = AreaOf(f.rel);
        for (const Include& inc : f.includes) {
            std::string target;
            for (const fs::path& base : searchPath) {
                const fs::path candidate = (base / inc.spelled).lexically_normal();
                if (fs::is_regular_file(candidate)) {
                    target = fs::relative(candidate, root).generic_string();
                    break;
                }
            }
            f.targets.push_back(target);
            const std::string where = f.rel + ":" + std::to_string(inc.line) + " includes \"" + inc.spelled + "\"";
            if (target.empty()) {
                faults.push_back("unresolved include: " + where);
                continue;
            }
            if (StartsWith(target, "..")) {
                faults.push_back("include leaves the tree: " + where);
                continue;
            }
            ++includeCount;
            const std::string toArea = AreaOf(target);
            if (toArea.empty()) {
                faults.push_back("include of a file outside every area: " + where);
                continue;
            }
            bool pending = false;
            if (!MayUse(fromArea, toArea)) {
                pending = std::any_of(kPendingExceptions.begin(), kPendingExceptions.end(), [&](const Pending& p) {
                    return p.fromArea == fromArea && p.toArea == toArea;
                });
                if (pending)
                    pendingSeen.insert({fromArea, toArea});
                else
                    faults.push_back("upward include (" + fromArea + " may not use " + toArea + "): " + where);
            }
            if (pending) continue;
            const std::string fromUnit = Unit(f.rel), toUnit = Unit(target);
            if (fromUnit != toUnit) {
                unitGraph[fromUnit].insert(toUnit);
                unitEdgeWhere.emplace(std::make_pair(fromUnit, toUnit), where);
            }
            const std::string fromFolder = AreaOf(f.rel), toFolder = AreaOf(target);
            if (fromFolder != toFolder) {
                folderGraph[fromFolder].insert(toFolder);
                folderEdgeWhere.emplace(std::make_pair(fromFolder, toFolder), where);
            }
        }
    }

    // A circle of units that all sit in one folder is that folder's own business; one that
    // crosses folders ties them together.
    for (const auto& comp : Components(unitGraph)) {
        std::set<std::string> folders;
        for (const std::string& u : comp) folders.insert(AreaOf(u));
        if (folders.size() < 2) continue;
        std::string text = "file circle across folders:";
        const std::set<std::string> members(comp.begin(), comp.end());
        for (const std::string& u : comp)
            for (const std::string& w : unitGraph[u])
                if (members.count(w)) text += "\n    " + unitEdgeWhere[{u, w}];
        faults.push_back(text);
    }
    for (const auto& comp : Components(folderGraph)) {
        std::string text = "folder circle:";
        const std::set<std::string> members(comp.begin(), comp.end());
        for (const std::string& u : comp)
            for (const std::string& w : folderGraph[u])
                if (members.count(w)) text += "\n    " + u + " -> " + w + " (" + folderEdgeWhere[{u, w}] + ")";
        faults.push_back(text);
    }

    for (const Pending& p : kPendingExceptions)
        if (pendingSeen.count({p.fromArea, p.toArea}))
            std::printf("pending exception still used: %s -> %s (%s)\n", p.fromArea.c_str(), p.toArea.c_str(), p.why.c_str());
        else
            std::printf("pending exception no longer needed: %s -> %s\n", p.fromArea.c_str(), p.toArea.c_str());
    for (const std::string& f : faults) std::printf("%s\n", f.c_str());
    if (!faults.empty()) {
        std::printf("%zu include fault(s)\n", faults.size());
        return 1;
    }
    std::printf("includes ok: %zu files, %zu includes\n", files.size(), includeCount);
    return 0;
}
