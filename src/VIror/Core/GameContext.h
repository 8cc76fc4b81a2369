#pragma once
// Game-wide values shared by the host code and the scripts. Everything is static and lives for
// the whole run; scene loads do not reset it. Engine objects and assets are held weakly and read
// as null once destroyed. Main thread.
#include "engine/core/Fwd.h"
#include "engine/base/Object.h"
#include "engine/render/Fwd.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class GameContext {
public:
    // True while Main exists.
    static inline bool GameMode = false;
    // The engine's main camera as Main found it; tilemap scenes switch back to it.
    static inline engine::Ref<engine::Camera> DefaultCamera;
    // The building being moved (set by the scripts).
    static inline engine::Ref<engine::GameObject> MoveStateTarget;
    static inline engine::Ref<engine::GameObject> MoveGridPreviewObject;
    static inline engine::Ref<engine::Material> HighLight2dMat;
    // Brushes of the edit tools: the preview tiles come from the home scene set-up, the brushes
    // themselves from the scripts.
    static inline engine::Ref<engine::TileBase> PreviewRoadTile;
    static inline engine::Ref<engine::TileBase> PreviewRoadTile_Destory;
    static inline engine::Ref<engine::TileBase> RoadTile;
    static inline engine::Ref<engine::TileBase> PreviewWallTile;
    static inline engine::Ref<engine::TileBase> WallTile;
    static inline engine::Ref<engine::TileBase> PreviewLandTile;
    static inline engine::Ref<engine::TileBase> LandTile;
    // Indices into a tile resource's float settings.
    static inline int TileResFloatConfig_MovablePriority = 0;
    static inline int TileResFloatConfig_MoveSpeedRadio = 1;
    static inline int TileResFloatConfig_MoveWeigh = 2;

    // The skeleton runtime's plain shader: looked up by name while none is held; a shader set
    // from outside is answered as set.
    static engine::Shader* GetSpineDefaultShader();
    static void SetSpineDefaultShader(engine::Shader* shader);
    // The same for the runtime's lit shader.
    static engine::Shader* GetSpineDefaultLitShader();
    static void SetSpineDefaultLitShader(engine::Shader* shader);
    // A hidden, never-saved material on the engine's unlit coloured shader with alpha blending
    // ("_SrcBlend" 5, "_DstBlend" 10), no culling ("_Cull" 0) and no depth writes ("_ZWrite" 0).
    // Made at the first read; the same material every read after. Owned here.
    static engine::Material* GetLineMaterial();
};

}  // namespace VIror
