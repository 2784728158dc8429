#pragma once
// The bathing page: the selected puppy stands in the tub. The player scrubs it with the
// brush, which leaves soap bubbles where it passes over the body; from 80 bubbles the puppy
// turns sideways, at 160 the brush is put away and the shower head comes in. Water flows
// while the head is held; the puppy counts the water that reaches it, and the 180th hit
// wins the game. There is nothing to read, no timer and no way to fail.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "activities/base/PMiniGame.h"

namespace engine {
class Material;
struct RaycastHit;
}  // namespace engine
class DragObject;
class P001AniAI;

class P001Scene : public PMiniGame {
    ENGINE_COMPONENT(P001Scene, PMiniGame)
public:
    static constexpr const char* kBubblePrefix = "Entities/Items/Prefab/PR_BubbleS_0";
    // Facets around a bubble's ball (the primitive default is 12).
    static constexpr int kBubbleSegments = 5;
    // Facets around the tub's rim beads and foam balls, under "Beads".
    static constexpr int kBeadSegments = 8;
    static constexpr const char* kSoapDoneEffect = "Particles/ChangeOther/ChangeOther";
    static constexpr const char* kRinseDoneEffect = "Particles/ChangeClothes/ChangeClothes";
    static constexpr const char* kFinishEffect = "Particles/TrainFinish/TrainFinish";
    // The shower head's drag plane, in world coordinates: z = 13.708.
    inline static const engine::Vec3 kJetPlanePoint{-0.67f, 1.15f, 13.708f};
    inline static const engine::Vec3 kJetStartPos{-0.67f, 1.1f, 13.708f};
    static constexpr float kJetLow = 1.1f;
    static constexpr float kJetHigh = 1.15f;
    static constexpr float kCompleteDelay = 1.35f;

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;
    engine::Ref<engine::GameObject> AnimalPos;
    engine::Ref<P001AniAI> mAniAI;
    engine::Ref<engine::GameObject> mItemSoap;
    engine::Ref<engine::GameObject> mItemInPos;
    engine::Ref<engine::GameObject> mSoapEffect;
    float mBubbleCDTime = 0.35f;
    float mBubbleLastTime = 0;
    int mBubbleMaxNum = 160;
    int mBubbleCount = 0;
    engine::Ref<engine::GameObject> mItemJetRose;
    engine::Ref<engine::GameObject> mJetRoseParticle;
    engine::Vec3 mPlaneNormal{0, 0, 1};
    engine::Vec3 mPlanePoint{0};
    // The game's own end, apart from the base's completion flag.
    bool bComplete = false;

    PageNumber GetPageNum() const override { return PageNumber::P001; }
    void SuperAwake() override;
    void SuperStart() override;
    void InitGame() override;

    // Bound to the puppy's clean signal when the rinse begins.
    void AniParticleCollision();
    bool IsRinsing() const { return mRinsing; }

    // ---- rules, on their own ----
    // A brush step may place a bubble once half the cool-down has passed.
    static bool BubbleReady(float now, float last, float coolDown);
    // Where a brush ray meets the body: the nearest hit on the body's collider.
    static std::optional<engine::Vec3> BodyPoint(std::vector<engine::RaycastHit> hits);
    // Where the second ray puts the extra bubble: walked from its start, body hits are
    // taken and passed, the hair stops the walk.
    static std::optional<engine::Vec3> SecondPoint(std::vector<engine::RaycastHit> hits);
    // The shower head's height for a point on its drag plane.
    static float JetHeight(float planeY) { return planeY <= kJetLow ? kJetLow : kJetHigh; }
    // Where a screen ray meets a plane; none when parallel or behind the ray's start.
    static std::optional<engine::Vec3> RayOnPlane(const engine::Ray& ray,
                                                  const engine::Vec3& normal,
                                                  const engine::Vec3& point);

    static void Describe(engine::TypeBuilder<P001Scene>& t);

private:
    engine::GameObject* FindInArt(const char* name) const;
    void InitAnimal();
    void CoarsenBeads();
    void InitSoap();
    void InitJet();
    void MoveCameraToDog();
    void ShowItemTip(bool isEnable, const engine::Vec3& euler, engine::GameObject* item);
    void PlayJetRoseParticle(bool isTrue);
    void OnItemJetRoseEnd();
    void PlaceBubble(const engine::Vec3& at);
    void EndSoap();
    void BeginRinse();
    // A world position in the space of an item's parent, where its local moves happen.
    static engine::Vec3 ToParentSpace(const engine::GameObject& item, const engine::Vec3& world);

    bool OnItemSoapTouchBegin(DragObject* sender);
    bool OnItemSoapMoving(DragObject* sender, engine::Vec2 delta);
    bool OnItemSoapTouchEnd(DragObject* sender);
    bool OnItemSoapGoback(DragObject* sender);
    bool OnItemJetRoseTouchBegin(DragObject* sender);
    bool OnItemJetRoseMoving(DragObject* sender, engine::Vec2 delta);
    bool OnItemJetRoseTouchEnd(DragObject* sender);
    bool OnItemJetRoseGoback(DragObject* sender);

    // The materials of the first bubble of each kind, shared by the later ones, so that a
    // puppy covered in bubbles draws them as a few batches.
    std::array<std::vector<std::shared_ptr<engine::Material>>, 3> mBubbleMaterials;
    bool mSoapDone = false;
    bool mRinsing = false;
};
