#include "engine/ui/Stage.h"

#include <algorithm>
#include <climits>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/lua/Register.h"
#include "engine/render/Screen.h"
#include "engine/ui/StagePainter.h"

namespace engine::ui {

namespace {
std::unique_ptr<Stage>& Slot() {
    static std::unique_ptr<Stage> stage;
    return stage;
}
const bool g_resetOnShutdown = (Engine::AddShutdownHandler([] { Stage::Reset(); }), true);
// UI space sits far from every scene, so scene cameras never see what the stage camera draws.
constexpr float kUiOriginX = -100000.0f, kUiOriginY = -100000.0f;
}  // namespace

Stage::Stage() : Container("Stage") {
    m_root = static_cast<Container*>(AddChild(std::make_unique<Container>("GRoot")));
    GameObject* go = GameObject::Create("Stage Camera");
    GameObject::DontDestroyOnLoad(go);
    go->GetTransform()->SetPosition({kUiOriginX, kUiOriginY, -10});
    Camera* cam = go->AddComponent<Camera>();
    cam->SetRenderType(CameraRenderType::Overlay);
    cam->SetBackgroundColor({0, 0, 0, 1});
    m_camera = cam;
    go->AddComponent<StagePainter>()->SetSortingOrder(32767);
    Input::SetPointerOverUIQuery([] { return Stage::InstanceIfCreated() && Stage::InstanceIfCreated()->IsTouchOnUI(); });
}

Stage* Stage::Instance() {
    auto& s = Slot();
    if (!s) s.reset(new Stage());
    return s.get();
}

Stage* Stage::InstanceIfCreated() { return Slot().get(); }

void Stage::Reset() {
    auto& s = Slot();
    if (!s) return;
    if (GameObject* go = s->m_camera ? s->m_camera->GetGameObject() : nullptr) Object::DestroyImmediate(go);
    s.reset();
    Input::SetPointerOverUIQuery(nullptr);
}

Panel* Stage::AddChildByPanelOrder(std::unique_ptr<Panel> panel) {
    const int order = panel ? panel->sortingOrder : 0;
    int index = GetNumChildren();
    for (int i = 0; i < GetNumChildren(); ++i) {
        const auto* p = dynamic_cast<const Panel*>(GetChildAt(i));
        if ((p ? p->sortingOrder : 0) > order) {
            index = i;
            break;
        }
    }
    return static_cast<Panel*>(AddChildAt(std::move(panel), index));
}

Element* Stage::Adopt(std::unique_ptr<Element> element) {
    if (!element) return nullptr;
    m_orphans.push_back(std::move(element));
    return m_orphans.back().get();
}

std::unique_ptr<Element> Stage::Detach(Element* element) {
    if (!element) return nullptr;
    if (Container* parent = element->GetParent()) return parent->RemoveChild(element);
    if (Stage* s = InstanceIfCreated()) {
        auto& o = s->m_orphans;
        auto it = std::find_if(o.begin(), o.end(), [&](const auto& e) { return e.get() == element; });
        if (it != o.end()) {
            std::unique_ptr<Element> out = std::move(*it);
            o.erase(it);
            return out;
        }
    }
    return nullptr;
}

void Stage::SortWorldSpacePanelsByYOrder(int panelSortingOrder) {
    auto& children = MutableChildren();
    for (int i = 0; i < static_cast<int>(children.size()); ++i) {
        auto* p = dynamic_cast<Panel*>(children[i].get());
        if (!p || p->renderMode != RenderMode::WorldSpace || p->sortingOrder != panelSortingOrder) continue;
        const GameObject* go = p->GetGameObject();
        if (!go || !go->IsActiveInHierarchy()) continue;
        m_sortIndexById.emplace_back(p->GetInstanceID(), i);
        m_sortPanels.push_back(p);
        m_sortIndices.push_back(i);
    }
    if (m_sortPanels.size() > 1) {
        // The id -> previous index map, ordered by id for the look-ups of the comparison.
        std::sort(m_sortIndexById.begin(), m_sortIndexById.end());
        auto previous = [this](const Panel* p) {
            const int id = p->GetInstanceID();
            auto it = std::lower_bound(m_sortIndexById.begin(), m_sortIndexById.end(), std::make_pair(id, INT_MIN));
            return it != m_sortIndexById.end() && it->first == id ? it->second : 0;
        };
        // Higher Y first; equal Y keeps the earlier child first, so equal panels never swap.
        std::sort(m_sortPanels.begin(), m_sortPanels.end(), [&](const Panel* a, const Panel* b) {
            const float ya = a->GetWorldPosition().y, yb = b->GetWorldPosition().y;
            if (ya != yb) return ya > yb;
            return previous(a) < previous(b);
        });
        // Take the panels out of their slots, then put them back in sorted order.
        for (size_t k = 0; k < m_sortPanels.size(); ++k) (void)children[m_sortIndices[k]].release();
        for (size_t k = 0; k < m_sortPanels.size(); ++k) children[m_sortIndices[k]].reset(m_sortPanels[k]);
    }
    m_sortPanels.clear();
    m_sortIndices.clear();
    m_sortIndexById.clear();
}

bool Stage::IsTouchOnUI() const {
    const Vector3 mouse = Input::GetMousePosition();
    const float px = mouse.x, py = static_cast<float>(Screen::GetHeight()) - mouse.y;  // UI y runs down
    auto hit = [&](const Container* c, float ox, float oy) {
        for (int i = 0; i < c->GetNumChildren(); ++i) {
            const Element* e = c->GetChildAt(i);
            if (!e->visible || !e->touchable) continue;
            const float x0 = ox + e->x, y0 = oy + e->y;
            if (px >= x0 && px < x0 + e->width && py >= y0 && py < y0 + e->height) return true;
        }
        return false;
    };
    if (hit(m_root, 0, 0)) return true;
    for (int i = 0; i < GetNumChildren(); ++i) {
        const auto* p = dynamic_cast<const Panel*>(GetChildAt(i));
        if (!p || !p->visible || !p->touchable || p->renderMode == RenderMode::WorldSpace) continue;
        if (hit(p, p->x, p->y)) return true;
    }
    return false;
}

ENGINE_REGISTER(Stage) {
    lua::Class<Stage>("engine.ui.Stage").Base<Container>()
        .StaticProperty("inst", [] { return Stage::Instance(); })
        .Property("root", &Stage::GetRoot)
        .Property("camera", &Stage::GetCamera)
        .Property("touchOnUI", &Stage::IsTouchOnUI)
        .Method("SortWorldSpacePanelsByYOrder", &Stage::SortWorldSpacePanelsByYOrder);
}

}  // namespace engine::ui
