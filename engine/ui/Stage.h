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

    // Whether the pointer is over a touchable, visible element of the root view or of a
    // screen-space panel.
    bool IsTouchOnUI() const;

private:
    Stage();
    Container* m_root = nullptr;
    Ref<Camera> m_camera;
    std::vector<std::unique_ptr<Element>> m_orphans;
    // Scratch of the panel sort, kept for their storage.
    std::vector<Panel*> m_sortPanels;
    std::vector<int> m_sortIndices;
    std::vector<std::pair<int, int>> m_sortIndexById;  // element id -> child index
};

}  // namespace engine::ui
