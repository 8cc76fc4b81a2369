/*
 * Checks lazy creation and explicit destruction of a Singleton through static counters that
 * outlive the instance, so each test zeroes them first and destroys the instance last.
 */
#include "VIror/Base/Singleton.h"

#include <gmock/gmock.h>

namespace {

struct Counted : VIror::Singleton<Counted> {
    static inline int inits = 0, destroys = 0;
    static inline Counted* seenInInit = nullptr;
    int value = 0;

protected:
    void OnInit() override {
        ++inits;
        // Works only if the pointer is stored before OnInit runs; otherwise this call would create
        // again and recurse.
        seenInInit = Instance();  // must not build a second one
    }
    void OnDestroy() override { ++destroys; }
};

}  // namespace

TEST(Singleton, CreatesOnceAndInstanceInsideOnInitAnswersTheNewObject) {
    Counted::inits = Counted::destroys = 0;
    Counted* a = Counted::Instance();
    EXPECT_EQ(Counted::Instance(), a);
    EXPECT_EQ(Counted::seenInInit, a);
    EXPECT_EQ(Counted::inits, 1);
    Counted::DestoryInstance();
}

TEST(Singleton, DestoryInstanceRunsOnDestroyOnceAndTheNextUseBuildsAfresh) {
    Counted::inits = Counted::destroys = 0;
    Counted::Instance()->value = 7;
    Counted::DestoryInstance();
    Counted::DestoryInstance();
    EXPECT_EQ(Counted::destroys, 1);
    EXPECT_EQ(Counted::InstanceIfCreated(), nullptr);
    // Zero instead of 7 shows a new object.
    EXPECT_EQ(Counted::Instance()->value, 0);
    EXPECT_EQ(Counted::inits, 2);
    Counted::DestoryInstance();
}
