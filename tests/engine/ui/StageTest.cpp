#include "common/AllocationCounter.h"

#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Stage.h"

using engine::ui::Panel;
using engine::ui::Stage;

class StageTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        Stage::Reset();
        EngineTest::TearDown();
    }
    Panel* AddPanel(const char* name, float y, int order = 0) {
        auto* go = engine::GameObject::Create(name);
        go->GetTransform()->SetPosition({0, y, 0});
        auto p = std::make_unique<Panel>(go, name);
        p->sortingOrder = order;
        return Stage::Instance()->AddChildByPanelOrder(std::move(p));
    }
    static std::vector<std::string> Order() {
        std::vector<std::string> out;
        const Stage* s = Stage::Instance();
        for (int i = 1; i < s->GetNumChildren(); ++i) out.push_back(s->GetChildAt(i)->GetName());
        return out;
    }
};

TEST_F(StageTest, WorldPanelsSortByHigherYFirstWithStableTies) {
    AddPanel("y3", 3);
    AddPanel("y1", 1);
    AddPanel("y2", 2);
    Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    EXPECT_THAT(Order(), testing::ElementsAre("y3", "y2", "y1"));

    Stage::Reset();
    AddPanel("a", 1);
    AddPanel("b", 1);
    AddPanel("c", 2);
    for (int frame = 0; frame < 3; ++frame) {
        Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
        EXPECT_THAT(Order(), testing::ElementsAre("c", "a", "b")) << frame;
    }
}

TEST_F(StageTest, PanelsNotTakenKeepTheirIndex) {
    AddPanel("low", 1);
    Panel* hidden = AddPanel("hidden", 9);
    AddPanel("high", 5);
    auto* screen = AddPanel("screen", 7);
    screen->renderMode = engine::ui::RenderMode::ScreenSpaceOverlay;
    hidden->GetGameObject()->SetActive(false);
    Panel* other = AddPanel("other", 8, 0);
    other->sortingOrder = 1;  // another panel order, set after placing
    Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    EXPECT_THAT(Order(), testing::ElementsAre("high", "hidden", "low", "screen", "other"));
}

TEST_F(StageTest, PanelOrderPlacesAndSortAllocatesNothingAfterItsFirstCall) {
    AddPanel("two", 0, 2);
    AddPanel("zero", 0, 0);
    AddPanel("one", 0, 1);
    EXPECT_THAT(Order(), testing::ElementsAre("zero", "one", "two"));
    Stage::Reset();
    for (int i = 0; i < 100; ++i) AddPanel("p", static_cast<float>(i % 7));
    Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    const long before = testing_support::AllocationsOnThisThread();
    for (int i = 0; i < 10; ++i) Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    EXPECT_EQ(testing_support::AllocationsOnThisThread(), before);
}
