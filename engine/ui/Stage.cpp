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

const Camera* Stage::GetSceneCamera() const {
    Camera::GetAllCameras(m_cameras);  // into kept storage: a per-frame ask allocates nothing
    const Camera* stageCamera = m_camera.Get();
    for (const Camera* c : m_cameras)
        if (c != stageCamera && c->StackContains(stageCamera)) return c;
    return nullptr;
}

namespace {
bool InRect(const Element& e, float x0, float y0, float px, float py) {
    return px >= x0 && px < x0 + e.width && py >= y0 && py < y0 + e.height;
}

// Whether the UI point (px, py) lies on e, placed at (ox, oy) of its parent's space. A container
// is hit only through what it holds (its size is layout, not something drawn); other elements by
// their rectangle. A hidden or untouchable element hides its contents from the pointer too.
bool HitsElement(const Element& e, float ox, float oy, float px, float py) {
    if (!e.visible || !e.touchable) return false;
    const float x0 = ox + e.x, y0 = oy + e.y;
    const auto* c = dynamic_cast<const Container*>(&e);
    if (!c) return InRect(e, x0, y0, px, py);
    for (int i = 0; i < c->GetNumChildren(); ++i)
        if (HitsElement(*c->GetChildAt(i), x0, y0, px, py)) return true;
    return false;
}

// A panel's rectangle is its hit area, together with what it holds.
bool HitsPanel(const Panel& p, float ox, float oy, float px, float py) {
    return HitsElement(p, ox, oy, px, py) || InRect(p, ox + p.x, oy + p.y, px, py);
}
}  // namespace

bool Stage::IsTouchOnUI() const {
    const Vector3 mouse = Input::GetMousePosition();
    const float screenH = static_cast<float>(Screen::GetHeight());
    const float px = mouse.x, py = screenH - mouse.y;  // UI y runs down
    const Camera* scene = GetSceneCamera();
    for (int i = 0; i < GetNumChildren(); ++i) {
        const Element* e = GetChildAt(i);
        const auto* p = dynamic_cast<const Panel*>(e);
        if (!p) {  // the root view: what it holds
            if (HitsElement(*e, 0, 0, px, py)) return true;
            continue;
        }
        if (!p->visible || !p->touchable) continue;
        const GameObject* go = p->GetGameObject();
        if (!go || !go->IsActiveInHierarchy()) continue;
        if (p->hitTestMode == HitTestMode::Raycast && p->hitCollider) {
            if (!scene) continue;
            const Vector3 w = scene->ScreenToWorldPoint({mouse.x, mouse.y, 0});
            if (p->hitCollider->OverlapPoint({w.x, w.y})) return true;
        } else if (p->renderMode != RenderMode::WorldSpace) {
            if (HitsPanel(*p, 0, 0, px, py)) return true;
        } else if (scene) {
            const Vector3 s = scene->WorldToScreenPoint(p->GetWorldPosition());
            if (HitsPanel(*p, s.x, screenH - s.y, px, py)) return true;
        }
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
