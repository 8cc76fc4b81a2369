/*
 * Turns the JSON text of a skeleton into an asset that holds one block of setup data and one
 * material per atlas. Parsing goes in dependency order: atlases with their regions, bones, slots,
 * skins, events, then animations, so that names are looked up among entries already read. A small
 * reader checks the fields and throws at the first complaint, so the caller gets a complete asset
 * or an exception. Lengths are multiplied by the document's scale while reading; angles, scale
 * factors and times are not. The loader registers itself with the asset factories, and a Lua
 * binding exposes scale, materials, names and the audio path.
 */
#include "engine/skeleton/SkeletonDataAsset.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Sets only the type and path. The skeleton data pointer stays null until Parse fills it, so an
// asset meant for use comes from Parse.
SkeletonDataAsset::SkeletonDataAsset(std::string assetPath) : Asset(AssetType::SkeletonData, std::move(assetPath)) {}
// Defined here because destroying the atlases deletes their materials, and the header only forward
// declares Material.
SkeletonDataAsset::~SkeletonDataAsset() = default;

// The asset keeps ownership, so the pointer is good only while the asset lives.
// RegionAttachment::atlas is the index to pass here.
Material* SkeletonDataAsset::GetAtlasMaterial(int i) const {
    return i >= 0 && static_cast<size_t>(i) < m_atlases.size() ? m_atlases[static_cast<size_t>(i)].material.get() : nullptr;
}

// Position i belongs to atlas i, the numbering RegionAttachment::atlas uses. The pointers are
// borrowed from the asset.
std::vector<Material*> SkeletonDataAsset::GetMaterials() const {
    std::vector<Material*> out;
    for (const SkeletonAtlas& a : m_atlases) out.push_back(a.material.get());
    return out;
}

namespace {

using json = nlohmann::json;

// Reads one document; every complaint names the asset and where in it.
class Reader {
public:
    // The prefix is built once, so the checks below pass only the place within the document.
    explicit Reader(const std::string& path) : m_prefix("skeleton data '" + path + "': ") {}
    // Being noreturn lets the callers carry on after a failed check without a return of their own,
    // as where Int dereferences its optional right after the test.
    [[noreturn]] void Fail(const std::string& what) const { throw Error(m_prefix + what); }

    // Hands back its own argument, so a check can sit inside the expression that binds the
    // reference. The result lives as long as the JSON value passed in.
    const json& Object(const json& j, const std::string& where) const {
        if (!j.is_object()) Fail(where + " must be an object");
        return j;
    }
    const json& Array(const json& j, const std::string& where) const {
        if (!j.is_array()) Fail(where + " must be an array");
        return j;
    }
    // A missing key gives the default, while an explicit null is an error, unlike in String.
    float Number(const json& obj, const char* key, float def, const std::string& where) const {
        const auto it = obj.find(key);
        if (it == obj.end()) return def;
        if (!it->is_number()) Fail(where + "." + key + " must be a number");
        const double v = it->get<double>();
        // Checked as a double before the cast, since a value beyond the range of float has no
        // defined conversion. The limit of 1e9 itself is still accepted.
        if (!std::isfinite(v) || std::fabs(v) > 1e9) Fail(where + "." + key + " is out of range");
        return static_cast<float>(v);
    }
    int Int(const json& obj, const char* key, int def, const std::string& where) const {
        const auto it = obj.find(key);
        if (it == obj.end()) return def;
        const std::optional<int> v = JsonWholeInt(*it);
        if (!v) Fail(where + "." + key + " must be an integer");
        return *v;
    }
    // Null counts as missing here, which lets an attachment key write "name": null to show
    // nothing.
    std::string String(const json& obj, const char* key, const std::string& def, const std::string& where) const {
        const auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return def;
        if (!it->is_string()) Fail(where + "." + key + " must be a string");
        return it->get<std::string>();
    }
    // A missing, null or empty name all fail, so every named entry of the data has a non-empty
    // name.
    std::string Name(const json& obj, const std::string& where) const {
        std::string n = String(obj, "name", "", where);
        if (n.empty()) Fail(where + " needs a name");
        return n;
    }
    // A missing key means white. A wrong count or type is an error, but channels out of range are
    // clamped: [2, 0.5, -1, 1] becomes 1, 0.5, 0, 1.
    Color ColorOf(const json& obj, const char* key, const std::string& where) const {
        const auto it = obj.find(key);
        if (it == obj.end()) return Color::White();
        if (!it->is_array() || it->size() != 4) Fail(where + "." + key + " must be 4 numbers");
        float c[4];
        for (size_t i = 0; i < 4; ++i) {
            if (!(*it)[i].is_number()) Fail(where + "." + key + " must be 4 numbers");
            c[i] = std::clamp((*it)[i].get<float>(), 0.0f, 1.0f);
        }
        return {c[0], c[1], c[2], c[3]};
    }

private:
    std::string m_prefix;
};

// One atlas rectangle during parsing: x, y, w and h in texture pixels, before the document's
// scale, and the same edges as fractions of the texture. It is copied into the attachments and
// does not outlive Parse.
struct Region {
    int atlas;
    float x, y, w, h;
    float u0, v0, u1, v1;
};

// Walks an array of keys, each an object with a "time" in seconds (0 by default, never negative
// nor before the key ahead of it), appending the times; perKey reads the rest of each key.
template <class PerKey>
void ReadTimedKeys(const Reader& r, const json& keys, const std::string& where, std::vector<float>& times,
                   PerKey&& perKey) {
    r.Array(keys, where);
    float last = -1;
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string kw = where + "[" + std::to_string(k) + "]";
        const json& key = r.Object(keys[k], kw);
        const float t = r.Number(key, "time", 0, kw);
        // With last starting at -1, the second test alone would let a first key at -0.5 through,
        // hence the first test. Equal times are allowed, so two keys at 1.0 make a jump.
        if (t < 0 || t < last) r.Fail(kw + ".time must not be negative nor before the key ahead of it");
        last = t;
        // The time goes in before perKey runs, and perKey adds one entry per key to its own
        // arrays, so index k means the same key in all of them.
        times.push_back(t);
        perKey(key, kw);
    }
}

// Fills a track with width floats per key, stored back to back: with width 2, key 3 starts at
// values[6]. fields and defaults must each hold width entries, except that width 4 means a colour
// and leaves both unused.
void ReadKeys(const Reader& r, const json& keys, const std::string& where, KeyTrack& track,
              const char* const* fields, int width, const float* defaults) {
    track.width = width;
    ReadTimedKeys(r, keys, where, track.times, [&](const json& key, const std::string& kw) {
        if (width == 4) {
            const Color c = r.ColorOf(key, "color", kw);
            for (float v : {c.r, c.g, c.b, c.a}) track.values.push_back(v);
        } else {
            for (int i = 0; i < width; ++i) track.values.push_back(r.Number(key, fields[i], defaults[i], kw));
        }
        // The curve belongs to the stretch after this key. Each key adds exactly one, so curves
        // and times have the same length.
        const std::string curve = r.String(key, "curve", "linear", kw);
        if (curve == "linear") track.curves.push_back(CurveType::Linear);
        else if (curve == "stepped") track.curves.push_back(CurveType::Stepped);
        else r.Fail(kw + ".curve must be \"linear\" or \"stepped\"");
    });
    // A track is never empty once this returns. The callers rely on it when they take times.back()
    // without a test.
    if (track.times.empty()) r.Fail(where + " has no keys");
}

}  // namespace

std::unique_ptr<SkeletonDataAsset> SkeletonDataAsset::Parse(std::string_view text, const std::string& assetPath,
                                                            AssetLoadContext* context) {
    const Reader r(assetPath);
    const json doc = ParseJson(text, "skeleton data '" + assetPath + "'");
    r.Object(doc, "the document");
    auto asset = std::make_unique<SkeletonDataAsset>(assetPath);
    auto data = std::make_shared<SkeletonData>();
    asset->SetName(assetPath);
    data->name = r.String(doc, "name", assetPath, "the document");
    data->audioPath = r.String(doc, "audioPath", "", "the document");
    // Read ahead of all the sections because positions, sizes and translation keys are multiplied
    // by it as they are read.
    const float scale = r.Number(doc, "scale", 1, "the document");
    if (scale <= 0) r.Fail("scale must be above 0");
    asset->m_scale = scale;

    // Atlases and their regions.
    std::map<std::string, Region, std::less<>> regions;
    // The document is const, and operator[] on a const object needs the key to exist, so each
    // optional section is tested with contains first.
    if (doc.contains("atlases")) {
        const json& atlases = r.Array(doc["atlases"], "atlases");
        for (size_t i = 0; i < atlases.size(); ++i) {
            const std::string w = "atlases[" + std::to_string(i) + "]";
            const json& a = r.Object(atlases[i], w);
            SkeletonAtlas atlas;
            atlas.name = r.Name(a, w);
            atlas.texturePath = r.String(a, "texture", "", w);
            float tw = 0, th = 0;
            // A texture loaded through the context gives the atlas size, and "size" in the file is
            // then ignored. Without a context or a texture path, "size" is the only source and tw
            // and th otherwise stay 0.
            if (!atlas.texturePath.empty() && context) {
                // The cast gives null both when nothing was loaded and when the asset is of
                // another type, so one test covers both.
                auto* tex = dynamic_cast<Texture2D*>(context->Load(atlas.texturePath, AssetType::Texture));
                if (!tex) r.Fail("texture '" + atlas.texturePath + "' is not in bundle '" + context->GetSourceName() + "'");
                atlas.texture = tex;
                tw = static_cast<float>(tex->GetWidth());
                th = static_cast<float>(tex->GetHeight());
            } else if (a.contains("size")) {
                const json& s = a["size"];
                if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number())
                    r.Fail(w + ".size must be 2 numbers");
                tw = s[0].get<float>();
                th = s[1].get<float>();
                if (!std::isfinite(tw) || !std::isfinite(th)) r.Fail(w + ".size must be 2 numbers");
            }
            // The region edges are divided by tw and th below, so both must be above 0. An atlas
            // that lists no regions may go without a size.
            if (!(tw > 0 && th > 0) && a.contains("regions")) r.Fail(w + " needs a texture or a size above 0");
            const std::string shaderName = r.String(a, "shader", Shader::SkeletonName, w);
            Shader* shader = Shader::Find(shaderName);
            if (!shader) r.Fail(w + ".shader '" + shaderName + "' is not a known shader");
            atlas.material = std::make_unique<Material>(shader);
            atlas.material->SetName(atlas.name);
            if (Texture2D* tex = atlas.texture.Get()) atlas.material->SetMainTexture(tex);
            atlas.material->SetInt("_StraightAlphaInput", 0);
            if (a.contains("regions")) {
                const json& rs = r.Object(a["regions"], w + ".regions");
                for (auto it = rs.begin(); it != rs.end(); ++it) {
                    const std::string rw = w + ".regions." + it.key();
                    const json& v = *it;
                    if (!v.is_array() || v.size() != 4) r.Fail(rw + " must be 4 numbers");
                    float q[4];
                    for (size_t k = 0; k < 4; ++k) {
                        if (!v[k].is_number()) r.Fail(rw + " must be 4 numbers");
                        q[k] = v[k].get<float>();
                        // This has to come before the bounds test: comparisons with NaN are false,
                        // so a NaN would pass that test.
                        if (!std::isfinite(q[k])) r.Fail(rw + " must be 4 numbers");
                    }
                    // Keeps the texture coordinates within 0 to 1. A region may touch the far edge
                    // or have zero width or height.
                    if (q[2] < 0 || q[3] < 0 || q[0] < 0 || q[1] < 0 || q[0] + q[2] > tw || q[1] + q[3] > th)
                        r.Fail(rw + " lies outside the atlas");
                    // Attachments refer to a region by name alone, without an atlas, so a name
                    // must be unique across all the atlases.
                    if (regions.count(it.key())) r.Fail("region '" + it.key() + "' is in two atlases");
                    // Pixels become fractions of the atlas: [64, 32, 128, 64] in a 256 by 128
                    // atlas gives u from 0.25 to 0.75 and v from 0.25 to 0.75.
                    regions[it.key()] = {static_cast<int>(i), q[0], q[1], q[2], q[3], q[0] / tw, q[1] / th,
                                         (q[0] + q[2]) / tw, (q[1] + q[3]) / th};
                }
            }
            // Each pass either appends one atlas or throws, so the i stored in the regions is the
            // atlas's index in m_atlases.
            asset->m_atlases.push_back(std::move(atlas));
        }
    }

    // Bones: parents first.
    static const json kNoArray = json::array(), kNoObject = json::object();
    // The fallback is a static const object so that both sides of the choice are references and
    // the array is not copied. A missing list then fails the same test as an empty one.
    const json& bones = r.Array(doc.contains("bones") ? doc["bones"] : kNoArray, "bones");
    if (bones.empty()) r.Fail("bones must hold at least the root bone");
    for (size_t i = 0; i < bones.size(); ++i) {
        const std::string w = "bones[" + std::to_string(i) + "]";
        const json& b = r.Object(bones[i], w);
        BoneData bd;
        bd.index = static_cast<int>(i);
        bd.name = r.Name(b, w);
        if (data->FindBoneIndex(bd.name) >= 0) r.Fail("bone '" + bd.name + "' is named twice");
        const std::string parent = r.String(b, "parent", "", w);
        if (i == 0 && !parent.empty()) r.Fail("the first bone is the root and has no parent");
        if (i > 0) {
            if (parent.empty()) r.Fail(w + " needs a parent (only the first bone is the root)");
            // Only the bones read so far are searched, so a parent's index is always below its
            // child's. A walk in index order thus meets parents first, and neither a cycle nor a
            // bone that is its own parent can occur.
            bd.parent = data->FindBoneIndex(parent);
            if (bd.parent < 0) r.Fail("bone '" + bd.name + "': parent '" + parent + "' is not a bone listed before it");
        }
        // Only the position is a length. With scale 0.01, x = 100 becomes 1, while rotation, scale
        // and shear keep the file's values.
        bd.x = r.Number(b, "x", 0, w) * scale;
        bd.y = r.Number(b, "y", 0, w) * scale;
        bd.rotation = r.Number(b, "rotation", 0, w);
        bd.scaleX = r.Number(b, "scaleX", 1, w);
        bd.scaleY = r.Number(b, "scaleY", 1, w);
        bd.shearX = r.Number(b, "shearX", 0, w);
        bd.shearY = r.Number(b, "shearY", 0, w);
        data->bones.push_back(std::move(bd));
    }

    if (doc.contains("slots")) {
        const json& slots = r.Array(doc["slots"], "slots");
        for (size_t i = 0; i < slots.size(); ++i) {
            const std::string w = "slots[" + std::to_string(i) + "]";
            const json& s = r.Object(slots[i], w);
            SlotData sd;
            sd.index = static_cast<int>(i);
            sd.name = r.Name(s, w);
            if (data->FindSlotIndex(sd.name) >= 0) r.Fail("slot '" + sd.name + "' is named twice");
            const std::string bone = r.String(s, "bone", "", w);
            sd.bone = data->FindBoneIndex(bone);
            if (sd.bone < 0) r.Fail("slot '" + sd.name + "': bone '" + bone + "' is not a bone");
            // Stored as a name without a look-up, since the skins are read after the slots.
            sd.attachmentName = r.String(s, "attachment", "", w);
            sd.color = r.ColorOf(s, "color", w);
            data->slots.push_back(std::move(sd));
        }
    }

    if (doc.contains("skins")) {
        const json& skins = r.Array(doc["skins"], "skins");
        for (size_t i = 0; i < skins.size(); ++i) {
            const std::string w = "skins[" + std::to_string(i) + "]";
            const json& s = r.Object(skins[i], w);
            auto skin = std::make_shared<Skin>(r.Name(s, w));
            if (data->FindSkin(skin->GetName())) r.Fail("skin '" + skin->GetName() + "' is named twice");
            // A skin without attachments is valid and stays empty, but its name is still taken.
            const json& slotMap = r.Object(s.contains("attachments") ? s["attachments"] : kNoObject, w + ".attachments");
            for (auto si = slotMap.begin(); si != slotMap.end(); ++si) {
                const int slot = data->FindSlotIndex(si.key());
                if (slot < 0) r.Fail("skin '" + skin->GetName() + "': slot '" + si.key() + "' is not a slot");
                const json& attachments = r.Object(*si, w + "." + si.key());
                for (auto ai = attachments.begin(); ai != attachments.end(); ++ai) {
                    const std::string aw = "skin '" + skin->GetName() + "' attachment '" + ai.key() + "'";
                    const json& a = r.Object(*ai, aw);
                    auto att = std::make_shared<RegionAttachment>();
                    att->name = ai.key();
                    // The region defaults to the attachment's own name, so "region" is needed only
                    // when they differ, for instance when two attachments show the same picture.
                    const std::string regionName = r.String(a, "region", ai.key(), aw);
                    const auto reg = regions.find(regionName);
                    if (reg == regions.end()) r.Fail(aw + ": region '" + regionName + "' is in no atlas");
                    const Region& rg = reg->second;
                    att->atlas = rg.atlas;
                    att->u0 = rg.u0;
                    att->v0 = rg.v0;
                    att->u1 = rg.u1;
                    att->v1 = rg.v1;
                    att->x = r.Number(a, "x", 0, aw) * scale;
                    att->y = r.Number(a, "y", 0, aw) * scale;
                    att->rotation = r.Number(a, "rotation", 0, aw);
                    att->scaleX = r.Number(a, "scaleX", 1, aw);
                    att->scaleY = r.Number(a, "scaleY", 1, aw);
                    // The region's pixel size is the default and is scaled like a written one: 128
                    // pixels at scale 0.01 give a width of 1.28.
                    att->width = r.Number(a, "width", rg.w, aw) * scale;
                    att->height = r.Number(a, "height", rg.h, aw) * scale;
                    att->color = r.ColorOf(a, "color", aw);
                    // Must follow the placement and size fields, because the corner offsets used
                    // for posing are worked out from them. A later change to those fields needs
                    // another call.
                    att->UpdateOffset();
                    // The name is copied first because the next call also moves att. Arguments are
                    // evaluated in no fixed order, so att->name there could read through a pointer
                    // already emptied.
                    const std::string attachmentName = att->name;
                    skin->SetAttachment(slot, attachmentName, std::move(att));
                }
            }
            data->skins.push_back(std::move(skin));
        }
        // The default skin first, so look-ups find it without a search.
        std::stable_partition(data->skins.begin(), data->skins.end(),
                              [](const std::shared_ptr<Skin>& s) { return s->GetName() == "default"; });
    }

    // Events come before animations because each event key stores a pointer into data->events. The
    // vector must not grow or be reordered once the animations are read, or those pointers would
    // dangle.
    if (doc.contains("events")) {
        const json& events = r.Array(doc["events"], "events");
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string w = "events[" + std::to_string(i) + "]";
            const json& e = r.Object(events[i], w);
            EventData ed;
            ed.name = r.Name(e, w);
            if (data->FindEvent(ed.name)) r.Fail("event '" + ed.name + "' is named twice");
            ed.intValue = r.Int(e, "int", 0, w);
            ed.floatValue = r.Number(e, "float", 0, w);
            ed.stringValue = r.String(e, "string", "", w);
            ed.audioPath = r.String(e, "audio", "", w);
            data->events.push_back(std::move(ed));
        }
    }

    if (doc.contains("animations")) {
        const json& anims = r.Array(doc["animations"], "animations");
        // Keeps the animations already built from being moved each time the vector grows.
        data->animations.reserve(anims.size());
        static const char* const kXY[] = {"x", "y"};
        static const char* const kValue[] = {"value"};
        static const float kZero[] = {0, 0}, kOne[] = {1, 1};
        for (size_t i = 0; i < anims.size(); ++i) {
            const std::string w = "animations[" + std::to_string(i) + "]";
            const json& a = r.Object(anims[i], w);
            Animation anim;
            anim.name = r.Name(a, w);
            if (data->FindAnimation(anim.name)) r.Fail("animation '" + anim.name + "' is named twice");
            const std::string aw = "animation '" + anim.name + "'";
            // Collects the latest key time over all the timelines and events, which becomes the
            // duration when the file gives none.
            float end = 0;
            if (a.contains("bones")) {
                const json& bm = r.Object(a["bones"], aw + ".bones");
                // The JSON library keeps object keys sorted, so timelines are added by bone name
                // and then by kind (rotate, scale, translate), not in the order of the file.
                for (auto bi = bm.begin(); bi != bm.end(); ++bi) {
                    const int bone = data->FindBoneIndex(bi.key());
                    if (bone < 0) r.Fail(aw + ": bone '" + bi.key() + "' is not a bone");
                    const json& kinds = r.Object(*bi, aw + ".bones." + bi.key());
                    for (auto ki = kinds.begin(); ki != kinds.end(); ++ki) {
                        const std::string kw = aw + ".bones." + bi.key() + "." + ki.key();
                        BoneTimeline tl;
                        tl.bone = bone;
                        if (ki.key() == "rotate") {
                            tl.kind = BoneTimelineKind::Rotate;
                            // The defaults are the values that leave the setup pose as it is: 0
                            // for rotation and translation, 1 for scale. A key may therefore give
                            // only "x" and leave y unaffected.
                            ReadKeys(r, *ki, kw, tl.keys, kValue, 1, kZero);
                        } else if (ki.key() == "translate") {
                            tl.kind = BoneTimelineKind::Translate;
                            ReadKeys(r, *ki, kw, tl.keys, kXY, 2, kZero);
                            // Translations are lengths, so they take the same factor as the bone
                            // positions. Rotate and scale keys do not.
                            for (float& v : tl.keys.values) v *= scale;
                        } else if (ki.key() == "scale") {
                            tl.kind = BoneTimelineKind::Scale;
                            ReadKeys(r, *ki, kw, tl.keys, kXY, 2, kOne);
                        } else {
                            r.Fail(kw + " is not a bone timeline (rotate, translate, scale)");
                        }
                        // The last time is the largest, since the keys were checked to be in
                        // order, and ReadKeys refuses an empty track.
                        end = std::max(end, tl.keys.times.back());
                        anim.bones.push_back(std::move(tl));
                    }
                }
            }
            if (a.contains("slots")) {
                const json& sm = r.Object(a["slots"], aw + ".slots");
                for (auto si = sm.begin(); si != sm.end(); ++si) {
                    const int slot = data->FindSlotIndex(si.key());
                    if (slot < 0) r.Fail(aw + ": slot '" + si.key() + "' is not a slot");
                    const json& kinds = r.Object(*si, aw + ".slots." + si.key());
                    for (auto ki = kinds.begin(); ki != kinds.end(); ++ki) {
                        const std::string kw = aw + ".slots." + si.key() + "." + ki.key();
                        if (ki.key() == "color") {
                            ColorTimeline tl;
                            tl.slot = slot;
                            ReadKeys(r, *ki, kw, tl.keys, nullptr, 4, nullptr);
                            end = std::max(end, tl.keys.times.back());
                            anim.colors.push_back(std::move(tl));
                        } else if (ki.key() == "attachment") {
                            AttachmentTimeline tl;
                            tl.slot = slot;
                            // A missing or null name is stored as an empty string, which stands
                            // for no attachment. One name per key keeps names in step with times.
                            ReadTimedKeys(r, *ki, kw, tl.times, [&](const json& key, const std::string& kkw) {
                                tl.names.push_back(r.String(key, "name", "", kkw));
                            });
                            // Unlike ReadKeys, ReadTimedKeys accepts an empty list, so back()
                            // needs this test. The empty timeline is still added.
                            if (!tl.times.empty()) end = std::max(end, tl.times.back());
                            anim.attachments.push_back(std::move(tl));
                        } else {
                            r.Fail(kw + " is not a slot timeline (attachment, color)");
                        }
                    }
                }
            }
            if (a.contains("events")) {
                const json& keys = r.Array(a["events"], aw + ".events");
                // ReadTimedKeys is not used here because event keys may be listed in any order.
                // They are sorted after the loop.
                for (size_t k = 0; k < keys.size(); ++k) {
                    const std::string kw = aw + ".events[" + std::to_string(k) + "]";
                    const json& key = r.Object(keys[k], kw);
                    EventKey ek;
                    ek.time = r.Number(key, "time", 0, kw);
                    if (ek.time < 0) r.Fail(kw + ".time must not be negative");
                    const std::string name = r.Name(key, kw);
                    ek.data = data->FindEvent(name);
                    if (!ek.data) r.Fail(kw + ": event '" + name + "' is not an event");
                    // A key overrides only the values it names and takes the rest from its event,
                    // so later code can read the key alone.
                    ek.intValue = r.Int(key, "int", ek.data->intValue, kw);
                    ek.floatValue = r.Number(key, "float", ek.data->floatValue, kw);
                    ek.stringValue = r.String(key, "string", ek.data->stringValue, kw);
                    end = std::max(end, ek.time);
                    anim.events.push_back(std::move(ek));
                }
                // A stable sort keeps events of equal time in file order: times 0.5, 0.2, 0.5
                // become 0.2, then the two at 0.5 as they were listed.
                std::stable_sort(anim.events.begin(), anim.events.end(),
                                 [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
            }
            // A written duration wins over the last key time, whether shorter or longer. With keys
            // up to 1.2, the duration is 1.2 by default and 2 if the file says so.
            anim.duration = r.Number(a, "duration", end, aw);
            if (anim.duration < 0) r.Fail(aw + ".duration must not be negative");
            data->animations.push_back(std::move(anim));
        }
    }
    data->width = r.Number(doc, "width", 0, "the document") * scale;
    data->height = r.Number(doc, "height", 0, "the document") * scale;
    // Only the pointer moves, not the data behind it, so the event pointers inside the animations
    // stay valid. From here on the data is reachable only as const.
    asset->m_data = std::move(data);
    return asset;
}

namespace {
// Always passes a context, so atlases that name a texture get it loaded and take their size from
// it.
std::unique_ptr<Asset> LoadSkeletonData(const std::string& path, std::string bytes, AssetLoadContext& context) {
    return SkeletonDataAsset::Parse(bytes, path, &context);
}
// The comma expression makes the registration call the initialiser of a constant, so it runs
// during static initialisation without anyone calling it.
const bool g_registered = (RegisterAssetFactory(AssetType::SkeletonData, &LoadSkeletonData), true);
}  // namespace

ENGINE_REGISTER(SkeletonDataAsset) {
    lua::Class<SkeletonDataAsset>("engine.SkeletonDataAsset").Base<Asset>()
        .Property("scale", &SkeletonDataAsset::GetScale)
        .Property("materials", &SkeletonDataAsset::GetMaterials)
        .Method("GetAnimationNames", [](const SkeletonDataAsset& a) {
            // Builds a new list of copied names on each call, in the order of the file.
            std::vector<std::string> out;
            for (const Animation& anim : a.GetSkeletonData()->animations) out.push_back(anim.name);
            return out;
        })
        .Method("GetSkinNames", [](const SkeletonDataAsset& a) {
            // The order can differ from the file, since the parser moves the skin named "default"
            // to the front and leaves the others in their order.
            std::vector<std::string> out;
            for (const auto& s : a.GetSkeletonData()->skins) out.push_back(s->GetName());
            return out;
        })
        .Property("audioPath", [](const SkeletonDataAsset& a) { return a.GetSkeletonData()->audioPath; });
}

}  // namespace engine
