#pragma once
// The toolkit's stage: the top of every UI tree. Its first child is the root view, where screens
// go; panels bound to scene objects are placed after it by panel order. The stage has its own
// orthographic camera ("Stage Camera", an overlay kept across scene loads) that draws the UI over
// the scene camera it is stacked on. Elements made but not yet placed anywhere are kept by the
// stage (Adopt) until a container takes them. Main thread only.
#include <utility>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Container.h"
#include "engine/ui/Panel.h"

namespace engine::ui {

class Stage : public Container {
public:
    const char* GetTypeName() const override { return "Stage"; }
    // Made at the first use; the stage camera with it.
    static Stage* Instance();
    static Stage* InstanceIfCreated();
    // Drops the stage, its camera object and everything on it (tests; the end of the app).
    static void Reset();

    Container* GetRoot() const { return m_root; }
    Camera* GetCamera() const { return m_camera.Get(); }

    // Inserts panel after every child whose panel order is not greater (the root view counts 0).
    Panel* AddChildByPanelOrder(std::unique_ptr<Panel> panel);

    // Keeps an element no container holds yet; answers it.
    Element* Adopt(std::unique_ptr<Element> element);
    // Takes element from the stage's keeping or from its parent; null when neither holds it.
    static std::unique_ptr<Element> Detach(Element* element);

    // Re-sorts the world-space panels of panel order panelSortingOrder among their own child
    // indices: higher world Y first, ties by their previous index. Allocates nothing after the
    // first call.
    void SortWorldSpacePanelsByYOrder(int panelSortingOrder);

    // Whether the pointer is over the UI: a visible, touchable element of the root view, or a
    // visible, touchable panel whose object is active. A panel's hit area is its rectangle and the
    // visible, touchable elements inside it (containers count only through what they hold), with
    // world-space panels at the screen point of their object as the scene camera sees it; or in
    // the raycast mode its collider, which the pointer reaches through the scene camera. Without a scene camera no world-space or collider panel
    // is hit, as none is drawn.
    bool IsTouchOnUI() const;

    // The scene camera the stage camera is stacked on; null when none.
    const Camera* GetSceneCamera() const;

private:
    Stage();
    Container* m_root = nullptr;
    Ref<Camera> m_camera;
    std::vector<std::unique_ptr<Element>> m_orphans;
    mutable std::vector<Camera*> m_cameras;  // kept storage of GetSceneCamera
    // Scratch of the panel sort, kept for their storage.
    std::vector<Panel*> m_sortPanels;
    std::vector<int> m_sortIndices;
    std::vector<std::pair<int, int>> m_sortIndexById;  // element id -> child index
};

}  // namespace engine::ui
