// N figures of 30 bones and 20 slots, each playing a looping animation with rotate, translate and
// scale timelines on every bone (3 keys each): one frame of animation state, pose and mesh
// building per figure, against plain straight-line code in the same run that evaluates the same
// keys, does the same bone matrix work and writes the same quads into the same meshes. Allocations
// of the measured frames are counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/AllocationCounter.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonRenderer.h"

namespace {

// Parses one skeleton asset from generated JSON, plays it on n figures, and gives each figure a
// flat copy of the same numbers for a hand-written evaluator. Figure and copy start at the same
// offset in the loop and advance by the same dt, and both write into the mesh of that figure's
// renderer. After a warm-up, a measured frame runs all the figures through Advance and
// FinishFrame, then all the copies through PlainFrame, and times the two groups apart.
constexpr int kBones = 30, kSlots = 20;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Bones, slots and timelines refer to each other by generated names ("b7", "s3"), so the loops
// here must use the same numbering. The commas are placed before every element but the first,
// which keeps the lists valid JSON.
std::string FigureJson() {
    std::string j = R"({"atlases": [{"name": "a", "size": [64, 64], "regions": {"r": [0, 0, 16, 16]}}], "bones": [)";
    for (int i = 0; i < kBones; ++i) {
        if (i) j += ",";
        j += R"({"name": "b)" + std::to_string(i) + "\"";
        // The bones form a binary tree: bone 7 hangs from (7 - 1) / 2 = 3. A parent's index is
        // thus always below its child's, which PlainFrame needs, as it chains the bones in a
        // single pass.
        if (i) j += R"(, "parent": "b)" + std::to_string((i - 1) / 2) + R"(", "x": 4, "y": 2, "rotation": )" + std::to_string(i * 7 % 40);
        j += "}";
    }
    j += R"(], "slots": [)";
    // The slots sit on the last 20 bones, 10 to 29, so each quad depends on a chain of parents and
    // not on the root alone.
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b)" + std::to_string(i + kBones - kSlots) + R"(", "attachment": "r"})";
    j += R"(], "skins": [{"name": "default", "attachments": {)";
    for (int i = 0; i < kSlots; ++i) j += std::string(i ? "," : "") + "\"s" + std::to_string(i) + R"(": {"r": {}})";
    j += R"(}}], "animations": [{"name": "loop", "bones": {)";
    for (int i = 0; i < kBones; ++i) {
        // Used twice: as the middle x of the translation, and with a 0 appended as the middle
        // rotation. Bone 7 gives 7 % 5 + 1 = 3, so it moves by 3 and turns by 30 at time 0.5. The
        // first and last keys are equal, so the loop closes without a jump.
        const std::string v = std::to_string(i % 5 + 1);
        j += std::string(i ? "," : "") + "\"b" + std::to_string(i) + R"(": {)" +
             R"("rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": )" + v + R"(0}, {"time": 1, "value": 0}],)" +
             R"("translate": [{"time": 0}, {"time": 0.5, "x": )" + v + R"(, "y": 1}, {"time": 1}],)" +
             R"("scale": [{"time": 0}, {"time": 0.5, "x": 1.2, "y": 0.8}, {"time": 1}]})";
    }
    j += "}}]}";
    return j;
}

// The reference: the same keys laid out flat, evaluated and chained by hand.
struct PlainFigure {
    std::vector<float> setup;  // per bone: parent, x, y, rotation, scaleX, scaleY
    std::vector<float> keyTimes;  // 3 per bone timeline kind (shared times)
    std::vector<float> rot, tx, ty, sx, sy;  // 3 keys per bone
    std::vector<int> slotBone;
    // Four corners as x, y pairs in the bone's space, shared by all slots since they show the same
    // region.
    float offset[8] = {};
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    std::vector<float> world;  // a, b, c, d, x, y per bone
    // These three are cleared and refilled each frame; the vectors keep their capacity, so later
    // frames need no new memory.
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;
    std::vector<int> indices;
    float time = 0;
};

// Copies setup pose, keys and quad out of the parsed data, so both sides work from the same
// numbers. It relies on the shape FigureJson produces: one animation, kBones bones, and three keys
// in each timeline.
PlainFigure MakePlain(const engine::SkeletonData& data) {
    PlainFigure p;
    for (const engine::BoneData& b : data.bones)
        p.setup.insert(p.setup.end(), {static_cast<float>(b.parent), b.x, b.y, b.rotation, b.scaleX, b.scaleY});
    const engine::Animation& a = data.animations[0];
    p.rot.resize(kBones * 3);
    p.tx.resize(kBones * 3);
    p.ty.resize(kBones * 3);
    p.sx.resize(kBones * 3);
    p.sy.resize(kBones * 3);
    // One set of times serves all bones and kinds, because FigureJson puts every key at 0, 0.5 and
    // 1.
    p.keyTimes = a.bones[0].keys.times;
    for (const engine::BoneTimeline& tl : a.bones)
        for (int k = 0; k < 3; ++k) {
            // Keys of one bone lie side by side: key 2 of bone 7 is at 7 * 3 + 2 = 23. The source
            // holds one value per key for rotation but an x, y pair for translation and scale,
            // hence k * 2 and k * 2 + 1 below.
            const size_t at = static_cast<size_t>(tl.bone * 3 + k);
            const auto& v = tl.keys.values;
            switch (tl.kind) {
                case engine::BoneTimelineKind::Rotate: p.rot[at] = v[static_cast<size_t>(k)]; break;
                case engine::BoneTimelineKind::Translate:
                    p.tx[at] = v[static_cast<size_t>(k * 2)];
                    p.ty[at] = v[static_cast<size_t>(k * 2 + 1)];
                    break;
                case engine::BoneTimelineKind::Scale:
                    p.sx[at] = v[static_cast<size_t>(k * 2)];
                    p.sy[at] = v[static_cast<size_t>(k * 2 + 1)];
                    break;
            }
        }
    for (const engine::SlotData& s : data.slots) p.slotBone.push_back(s.bone);
    // The attachment of slot 0 stands for all slots, as each of them maps "r" to an empty entry on
    // the same region.
    const auto& att = *data.GetDefaultSkin()->GetAttachment(0, "r");
    std::copy(att->offset, att->offset + 8, p.offset);
    p.u0 = att->u0;
    p.v0 = att->v0;
    p.u1 = att->u1;
    p.v1 = att->v1;
    p.world.resize(kBones * 6);
    return p;
}

// Samples the keys, chains the bone matrices, then builds one quad per slot. The mesh belongs to
// the caller and its contents are replaced.
void PlainFrame(PlainFigure& p, float dt, engine::Mesh& mesh) {
    // Wrapping keeps the time below 1, the last key, so k + 1 is always a valid key.
    p.time = std::fmod(p.time + dt, 1.0f);
    const float t = p.time;
    // Picks the key segment once for all bones, which the shared times allow. At t = 0.6, k is 1
    // and f is (0.6 - 0.5) / (1 - 0.5) = 0.2.
    const int k = t < p.keyTimes[1] ? 0 : 1;
    const float f = (t - p.keyTimes[static_cast<size_t>(k)]) / (p.keyTimes[static_cast<size_t>(k + 1)] - p.keyTimes[static_cast<size_t>(k)]);
    for (int i = 0; i < kBones; ++i) {
        const float* s = &p.setup[static_cast<size_t>(i * 6)];
        const size_t at = static_cast<size_t>(i * 3 + k);
        // Rotation and translation keys are added to the setup pose, scale keys multiply it. For
        // bone 7 at t = 0.25, f is 0.5 and the setup rotation 49 % 40 = 9, giving 9 + 0 + 30 * 0.5
        // = 24 degrees.
        const float rot = s[3] + p.rot[at] + (p.rot[at + 1] - p.rot[at]) * f;
        const float x = s[1] + p.tx[at] + (p.tx[at + 1] - p.tx[at]) * f;
        const float y = s[2] + p.ty[at] + (p.ty[at + 1] - p.ty[at]) * f;
        const float scx = s[4] * (p.sx[at] + (p.sx[at + 1] - p.sx[at]) * f);
        const float scy = s[5] * (p.sy[at] + (p.sy[at + 1] - p.sy[at]) * f);
        // The y axis is the x axis turned by 90 degrees, each with its own scale; there is no
        // shear.
        const float la = std::cos(rot * kDegToRad) * scx, lb = std::cos((rot + 90) * kDegToRad) * scy;
        const float lc = std::sin(rot * kDegToRad) * scx, ld = std::sin((rot + 90) * kDegToRad) * scy;
        float* w = &p.world[static_cast<size_t>(i * 6)];
        const int parent = static_cast<int>(s[0]);
        if (parent < 0) {
            w[0] = la, w[1] = lb, w[2] = lc, w[3] = ld, w[4] = x, w[5] = y;
            continue;
        }
        // The parent's world matrix was already written in this pass, since its index is lower.
        // The local offset and axes are multiplied by it from the left.
        const float* q = &p.world[static_cast<size_t>(parent * 6)];
        w[4] = q[0] * x + q[1] * y + q[4];
        w[5] = q[2] * x + q[3] * y + q[5];
        w[0] = q[0] * la + q[1] * lc;
        w[1] = q[0] * lb + q[1] * ld;
        w[2] = q[2] * la + q[3] * lc;
        w[3] = q[2] * lb + q[3] * ld;
    }
    p.vertices.clear();
    p.uv.clear();
    p.indices.clear();
    for (int s = 0; s < kSlots; ++s) {
        const float* w = &p.world[static_cast<size_t>(p.slotBone[static_cast<size_t>(s)] * 6)];
        // Indices count from the first vertex of this quad: slot 2 starts at 8 and adds the
        // triangles 9, 10, 11 and 9, 11, 8.
        const int base = static_cast<int>(p.vertices.size());
        for (int c = 0; c < 8; c += 2)
            p.vertices.push_back({w[0] * p.offset[c] + w[1] * p.offset[c + 1] + w[4], w[2] * p.offset[c] + w[3] * p.offset[c + 1] + w[5], 0});
        p.uv.insert(p.uv.end(), {{p.u0, p.v0}, {p.u0, p.v1}, {p.u1, p.v1}, {p.u1, p.v0}});
        for (int i : {1, 2, 3, 1, 3, 0}) p.indices.push_back(base + i);
    }
    mesh.SetVertices(p.vertices);
    mesh.SetUVs(0, p.uv);
    mesh.SetTriangles(p.indices, 0);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SkeletonFrame(benchmark::State& state) {
    engine::Debug::SetConsoleOutput(false);
    const int n = static_cast<int>(state.range(0));
    // The components get a raw pointer to the asset, so it has to stay alive until
    // Engine::Shutdown at the end.
    auto asset = engine::SkeletonDataAsset::Parse(FigureJson(), "bench/figure", nullptr);
    std::vector<engine::SkeletonAnimation*> figures;
    std::vector<PlainFigure> plain;
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("figure");
        auto* a = go->AddComponent<engine::SkeletonAnimation>();
        a->SetAnimationName("loop");
        a->SetSkeletonDataAsset(asset.get());
        a->Initialize(true);
        a->Advance(0.013f * static_cast<float>(i % 70));  // spread over the loop
        figures.push_back(a);
        plain.push_back(MakePlain(*asset->GetSkeletonData()));
        plain.back().time = 0.013f * static_cast<float>(i % 70);
    }
    const float dt = 1.0f / 60;
    // 70 steps of 1/60 s cover about 1.17 s, more than the one-second loop. Both sides take the
    // same steps and so stay at the same time.
    for (int w = 0; w < 70; ++w)  // a whole loop: every buffer at its largest
        for (int i = 0; i < n; ++i) {
            figures[static_cast<size_t>(i)]->Advance(dt);
            figures[static_cast<size_t>(i)]->FinishFrame();
            PlainFrame(plain[static_cast<size_t>(i)], dt, figures[static_cast<size_t>(i)]->GetRenderer()->GetMesh());
        }
    double ours = 0, ref = 0;
    long frames = 0, allocations = 0;
    // The library's own time per iteration covers both groups; only the counters below tell them
    // apart.
    for (auto _ : state) {
        const long a0 = testing_support::AllocationsOnThisThread();
        const auto t0 = std::chrono::steady_clock::now();
        for (engine::SkeletonAnimation* a : figures) {
            a->Advance(dt);
            a->FinishFrame();
        }
        const auto t1 = std::chrono::steady_clock::now();
        // Read before the plain pass, so only what the figures allocate is counted.
        allocations += testing_support::AllocationsOnThisThread() - a0;
        for (int i = 0; i < n; ++i) PlainFrame(plain[static_cast<size_t>(i)], dt, figures[static_cast<size_t>(i)]->GetRenderer()->GetMesh());
        const auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        ref += Seconds(t2 - t1);
        ++frames;
    }
    // Per frame of all n figures together, not per figure.
    state.counters["ours_us_per_frame"] = 1e6 * ours / static_cast<double>(frames);
    state.counters["plain_us_per_frame"] = 1e6 * ref / static_cast<double>(frames);
    state.counters["ratio"] = ours / ref;  // aim: at most 1.5
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);  // aim: 0
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SkeletonFrame)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
