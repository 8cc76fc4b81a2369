#include "VIror/Lua/ScriptReference.h"

#include <sstream>

#include "engine/lua/Describe.h"

namespace VIror {

namespace {

const char* const kIntro = R"md(# Scripting reference

This page is generated from the host's registrations: do not edit it by hand. After changing a
registration, run `vihost --dump-api > docs/scripting.md` (a test fails while the page is out of
date). How the bridge works for class authors is in lua-bridge.md.

## Using the host from scripts

- Class tables live under `VIror` (the system) and `engine` (the platform). Calling a class table
  constructs (`VIror.EventManager()`); static functions, constants and static properties are read
  on the class table (`VIror.XDebug.Log`, `VIror.AssetManager.Instance`); methods are called with
  `:` on an instance, properties and fields are read and written with `.`.
- Reading or writing a member that a host class does not have raises
  "no member 'name' on VIror.Class"; a misspelt name never reads as nil.
- Argument errors name the function: "bad argument #2 to 'XDebug.Log' (...)".
- Lists that a call reads (`APathSegmentList.SetPath(path)`) take a host list or a Lua sequence
  (`{v1, v2, v3}`, read once when the call is made). Lists that a call fills for its caller
  (`AstartFinder.GetPointList(list)`, `FileUtil.GetAllFilePathInDir(dir, list, rule)`) must be host
  lists, so that the caller sees what was added (a host list answered by another call, or by the
  call's form without the list: `local found, list = finder:GetPointList()`).
  Host lists are indexed from 0: `list[0]`, `list.Count`, `#list`, `list:Add(v)`,
  `list:Insert(i, v)`, `list:RemoveAt(i)`, `list:Clear()`.
- Dictionaries keyed by integers (`MainSceneBlock.TileTagData`, `MainSceneMgr.GetTilemapRes(tag)`)
  come as Lua tables `{[key] = value}`: a copy of the dictionary whose values are the host's own
  objects and lists, so `block.TileTagData[16][0] = 1` edits the block's layer, while a key added
  to the table changes nothing until the table is written back (`block.TileTagData = t`).
- Components that implement an interface (`VIror.ITouchTarget`, `VIror.ITouchTargetCell`) are
  passed wherever the interface goes: `scene:AddTouchTargetCell(building)`.
- Value types (vectors, colours, `engine.Rect`, `engine.GUIStyle`) are copies: change one and write
  it back (`console.ErrorStyle = style`).
- Out parameters of the C++ form come back as extra results: `local found, path = seeker:FindPath(a, b)`.
- Writers and readers work on streams: `local stream = VIror.MemoryStream()`,
  `local w = VIror.XBinaryWriter(stream)`, write, then `stream:ToArray()` answers the bytes written
  (a Lua string); `VIror.XBinaryReader(VIror.MemoryStream(bytes))` reads them back.
- A script ends the run with `engine.Application.Quit()`: the frame loop stops at the end of the
  frame.
- `vihost --frames N` runs N frames with a fixed step of 1/60 s and no pacing: `engine.Time`
  advances by exactly 1/60 s per frame whatever the wall clock says, so runs are repeatable.
  Without `--frames` time follows the real clock.

## Classes

Kinds: constructor (call the class table), method (`obj:Name(...)`), static (`Class.Name(...)`),
property and field (`obj.name`, r: read only, rw: read and write), static property
(`Class.name`), constant, enum value. Argument lists give the Lua kinds a call takes; optional
trailing arguments are counted at the end.
)md";

std::string Signatures(const engine::lua::ApiMember& m) {
    std::string out;
    for (size_t i = 0; i < m.signatures.size(); ++i) out += (i ? " or " : "") + std::string("`") + m.signatures[i] + "`";
    return out;
}

}  // namespace

std::string ScriptReference() {
    std::ostringstream out;
    out << kIntro;
    for (const auto& c : engine::lua::DescribeApi()) {
        if (c.path.rfind("VIror.", 0) != 0 && c.path.rfind("engine.", 0) != 0) continue;
        out << "\n### " << c.path << (c.kind == "enum" ? " (enum)" : "") << "\n\n";
        if (!c.bases.empty()) {
            out << "Inherits";
            for (size_t i = 0; i < c.bases.size(); ++i) out << (i ? ", " : " ") << "`" << c.bases[i] << "`";
            out << ".\n\n";
        }
        if (c.onRequest) out << "Available once the game has started.\n\n";
        if (c.members.empty()) {
            out << "No members of its own.\n";
            continue;
        }
        for (const auto& m : c.members) {
            out << "- ";
            if (m.kind == "constructor") {
                out << "constructor " << Signatures(m);
            } else {
                out << "`" << m.name << "` " << (m.kind == "static-method" ? "static" : m.kind);
                if (!m.access.empty()) out << " " << m.access;
                if (!m.signatures.empty()) out << " " << Signatures(m);
            }
            out << "\n";
        }
    }
    return out.str();
}

}  // namespace VIror
