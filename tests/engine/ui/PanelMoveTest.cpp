/*
 * Moves, scales, turns, recolours and clips sprites in one soft-clipped panel, and checks after
 * each update whether the panel rebuilt and whether its vertices equal those of a forced rebuild.
 * The cases share the panel and run in order, each starting from the state the last one left. A
 * final update with nothing changed must leave both counters as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// Joins the vertices in draw call order, so two snapshots can be compared index by index.
std::vector<Vec3> AllVerts(const UIPanel& p) {
    std::vector<Vec3> out;
    for (const UIDrawCall& c : p.DrawCalls()) out.insert(out.end(), c.verts.begin(), c.verts.end());
    return out;
}

}  // namespace

// After each change the panel either moves vertices or rebuilds, and what it draws matches
// a rebuild from scratch.
TEST(PanelMove, MovedWidgetsKeepTheirDrawCallsAndDrawWhereTheyAre) {
    World w;
    auto* root = GameObject::Create("Panel");
    auto* panel = root->AddComponent<UIPanel>();
    panel->Clipping = UIClipping::SoftClip;
    // Centre and size, so the clip area reaches 200 units each way: x = 40 lies inside, x = 900
    // outside.
    panel->BaseClipRegion = {0, 0, 400, 400};
    std::vector<UISprite*> sprites;
    for (int i = 0; i < 3; ++i) {
        auto* g = GameObject::Create("s", &root->GetTransform());
        g->GetTransform().SetLocalPosition(Vec3(i * 40.0f, 0, 0));
        auto* s = g->AddComponent<UISprite>();
        s->SetDimensions(20, 20);
        s->SetDepth(i);
        sprites.push_back(s);
    }
    Transform& t = sprites[1]->GetTransform();
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool rebuilds;
        size_t drawn;
    };
    // Order matters, since nothing resets the sprites between cases. The 1.1 scale and the turn
    // stay on through the later ones, and the move from 900 to 950 needs no rebuild only because
    // the sprite was already clipped away.
    const Case cases[] = {
        {"moved", [&] { t.SetLocalPosition(Vec3(40, 30, 0)); }, false, 3},
        {"pulsed", [&] { t.SetLocalScale(Vec3(1.1f)); }, false, 3},
        {"turned", [&] { t.SetLocalEulerAngles(Vec3(0, 0, 20)); }, false, 3},
        {"two moved",
         [&] {
             t.SetLocalPosition(Vec3(50, 30, 0));
             sprites[0]->GetTransform().SetLocalPosition(Vec3(-60, 0, 0));
         },
         false, 3},
        {"recoloured", [&] { sprites[1]->SetColor(Color(1, 0.5f, 0, 1)); }, true, 3},
        {"moved out of the clip area", [&] { t.SetLocalPosition(Vec3(900, 0, 0)); }, true, 2},
        {"moved outside it", [&] { t.SetLocalPosition(Vec3(950, 0, 0)); }, false, 2},
        {"moved back in", [&] { t.SetLocalPosition(Vec3(40, 0, 0)); }, true, 3},
    };
    // The first build happens here, so it is not counted against the first case.
    UIPanel::UpdateAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const uint64_t rebuilds = panel->RebuildCount();
        c.apply();
        UIPanel::UpdateAll();
        EXPECT_EQ(panel->RebuildCount() - rebuilds, c.rebuilds ? 1u : 0u);
        ASSERT_EQ(panel->DrawCalls().size(), 1u);
        EXPECT_EQ(panel->DrawCalls()[0].widgets.size(), c.drawn);
        // Copied before Refresh, which builds the vertices anew.
        const std::vector<Vec3> shown = AllVerts(*panel);
        panel->Refresh();
        const std::vector<Vec3> rebuilt = AllVerts(*panel);
        // Stops the test on a mismatch, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(shown.size(), rebuilt.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(shown[i].x, rebuilt[i].x, 1e-3f) << i;
            EXPECT_NEAR(shown[i].y, rebuilt[i].y, 1e-3f) << i;
        }
        UIPanel::UpdateAll();  // shows the rebuild, so the next case starts settled
    }
    // Standing still neither rebuilds nor moves anything.
    const uint64_t rebuilds = panel->RebuildCount(), moves = panel->MoveCount();
    UIPanel::UpdateAll();
    EXPECT_EQ(panel->RebuildCount(), rebuilds);
    EXPECT_EQ(panel->MoveCount(), moves);
}
