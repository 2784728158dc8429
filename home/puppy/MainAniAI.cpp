/*
 * Runs a yard puppy as a set of named stages, from idling and roaming to sleeping under a lock or
 * lying on the screen. BuildStages gives each stage its enter, update and leave steps, and OnTick
 * drives the current one. Stages change through SetNextStage, called by updates, by
 * clip-completion handlers or from outside. Movement depends on two components that the stages
 * switch: the agent, which walks, and the obstacle, which marks a standing puppy. Clip names come
 * from mAniTags, sizes and speeds mostly from S().
 */
#include "home/puppy/MainAniAI.h"

#include <algorithm>

#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "framework/media/Common.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/AniTags.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniLevelTemplate.h"
#include "game_model/tables/AniTemplate.h"
#include "home/puppy/MainTouchEventDelegate.h"
#include "home/puppy/RandomPoints.h"
#include "home/puppy/SmallComponents.h"
#include "home/puppy/YardPage.h"

ENGINE_REGISTER(MainAniAI)

using engine::Vec3;
using engine::WrapMode;
using game_model::GameManager;

void MainAniAI::Describe(engine::TypeBuilder<MainAniAI>& t) {
    // Invoke and InvokeRepeating find methods by these strings, so a changed name must change in
    // both places. "ChangeScale" leads to ChangeScaleByName.
    t.Method("WaitHideTips", &MainAniAI::WaitHideTips)
        .Method("HideRandomTip", &MainAniAI::HideRandomTip)
        .Method("OnRandomGameTips", &MainAniAI::OnRandomGameTips)
        .Method("OnStartLyingOnScreen", &MainAniAI::OnStartLyingOnScreen)
        .Method("ChangeScale", &MainAniAI::ChangeScaleByName)
        .Method("ChangeLevel", &MainAniAI::ChangeLevel);
}

MainAniAI* MainAniAI::Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget,
                              int /*level*/) {
    return Animal::Replace<MainAniAI>(key, replaceTarget, autoDesrotyTarget, 1);
}

MainAniAI* MainAniAI::Generate(int key, engine::Transform* parent, const Vec3& offset) {
    return Animal::Generate<MainAniAI>(key, parent, offset);
}

// The base for the size of the agent and obstacle and for the distances in FreeRoam and BeCall; 1
// without a level row.
float MainAniAI::S() const {
    const auto* row = LevelTemplate();
    return row != nullptr ? row->Scale : 1.0f;
}

int MainAniAI::P() const {
    const auto* row = Template();
    return row != nullptr ? row->AvoidancePriority : 50;
}

float MainAniAI::StageTickTime() const {
    const Tarvex::Stage* s = mStage ? mStage->GetCurStageInstance() : nullptr;
    return s != nullptr ? s->TickTime : 0;
}

// Locked only when the table marks the puppy as lockable and its own lock is still on; a puppy
// without a row counts as unlocked. The IdleLock stage watches this flag, so calling this after an
// unlock is enough to wake the puppy.
void MainAniAI::RefreshLock() {
    const auto* row = Template();
    mIsLocked = row != nullptr && row->IsLock && IsLockedAni();
}

void MainAniAI::SuperAwake() {
    Animal::SuperAwake();
    // Must come before the first stage is chosen, which depends on mIsLocked.
    RefreshLock();
    BuildStages();
    mStage->SetNextStage(mIsLocked ? "IdleLock" : "Idle");

    const float s = S();
    engine::GameObject& go = GetGameObject();
    mAgent = go.GetComponent<engine::NavMeshAgent>();
    // An agent already on the object keeps its own settings. A new one is sized by S: at 1.5 it
    // gets radius 0.15, height 0.75, speed 1.5 and a turn rate of 540.
    if (!mAgent) {
        auto* agent = go.AddComponent<engine::NavMeshAgent>();
        agent->Radius = s * 0.1f;
        agent->Height = s * 0.5f;
        agent->Speed = s;
        agent->AngularSpeed = s * 360.0f;
        agent->Acceleration = s * 100.0f;
        agent->StoppingDistance = 0;
        agent->AvoidancePriority = P();
        // Off until a stage needs to walk; the walking stages switch it on in their first update.
        agent->SetEnabled(false);
        mAgent = agent;
    }
    mObstacle = go.GetComponent<engine::NavMeshObstacle>();
    if (!mObstacle) {
        auto* obstacle = go.AddComponent<engine::NavMeshObstacle>();
        obstacle->ObstacleShape = engine::NavMeshObstacle::Shape::Capsule;
        obstacle->Radius = s * 0.1f;
        obstacle->Height = s * 0.5f;
        // Half of the height, so the capsule stands on the puppy's origin instead of being sunk
        // into it.
        obstacle->Center = Vec3(0, s * 0.25f, 0);
        // Carving cuts the puppy's own spot out of the nav mesh, which is why the walking stages
        // switch the obstacle off before they use the agent.
        obstacle->Carving = true;
        obstacle->CarvingMoveThreshold = s * 0.1f;
        mObstacle = obstacle;
    }
    // The lowest float on each axis stands for "no destination yet".
    DestPos = Vec3(-3.4028235e38f);
    BuildBubble();
}

void MainAniAI::SuperStart() {
    Animal::SuperStart();
    engine::GameObject* select =
        ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "location_select");
    // A model without that child carries the effect on its root.
    if (select == nullptr) select = &GetGameObject();
    if (engine::GameObject* fx = ToolUtils::InstantiatePrefab(kSelectFx, select, true)) {
        fx->GetTransform().SetLocalPosition(Vec3(0, 0.02f, 0));
        // Stays hidden until Selected(true) shows it.
        fx->SetActive(false);
        mSelectedFx = fx;
    }
    auto* touch = GetGameObject().AddComponent<MainTouchEventDelegate>();
    touch->OnClick.Add([this] { OnClickSelf(); }, this);
    touch->OnDoubleClick.Add([this] { OnDoubleClickSelf(); }, this);

    mTipHides.reserve(8);
    // Drawn once and used both as first wait and as period, so puppies with different draws show
    // their tips at different times.
    mTipsInterval = engine::Random::Range(8, 20);
    InvokeRepeating("OnRandomGameTips", float(mTipsInterval), float(mTipsInterval));
    Invoke("ChangeScale", 0.01f);
}

void MainAniAI::OnTick() {
    Animal::OnTick();
    if (mStage) mStage->Update(engine::Time::DeltaTime());
    HideDueTips();
}

// The tween and the handlers refer to this object, so they go before the base class is torn down.
void MainAniAI::OnDestroy() {
    if (mBubbleTween) mBubbleTween.Kill();
    RemoveOnceHandler();
    OnAnimationCompletedWithName.RemoveOwner(this);
    Animal::OnDestroy();
}

void MainAniAI::SetRadnomPoint(RandomPoints* points) {
    mRandomPoints = points;
}

void MainAniAI::SetPriority(int p) {
    if (mAgent) mAgent->AvoidancePriority = p;
}

void MainAniAI::EnableAgent(bool on) {
    if (mAgent) mAgent->SetEnabled(on);
}

void MainAniAI::EnableObstacle(bool on) {
    if (mObstacle) mObstacle->SetEnabled(on);
}

void MainAniAI::EnableBody(bool on) {
    if (auto* c = GetGameObject().GetComponent<engine::BoxCollider>()) c->SetEnabled(on);
}

void MainAniAI::Play(const std::string& clip, float fade, float threshold, bool loop) {
    // An empty clip name is ignored, so stages may pass one when the tags are missing.
    if (clip.empty() || ClipPlayer() == nullptr) return;
    if (loop)
        PlayAnimation(clip, WrapMode::Loop, fade, threshold);
    else
        PlayAnimation(clip, fade, threshold);
}

// Holds at most one handler, since the old one is removed first. It does not remove itself after
// firing: each handler passed here calls RemoveOnceHandler as its first step, and the stages also
// drop it on leaving.
void MainAniAI::AddOnceHandler(void (MainAniAI::*fn)()) {
    RemoveOnceHandler();
    mOnceToken = OnAnimationCompleted.Add([this, fn] { (this->*fn)(); }, this);
    mHasOnce = true;
}

void MainAniAI::RemoveOnceHandler() {
    if (!mHasOnce) return;
    OnAnimationCompleted.Remove(mOnceToken);
    mHasOnce = false;
}

void MainAniAI::Selected(bool value) {
    if (value == mSelected) return;
    mSelected = value;
    if (mSelectedFx) mSelectedFx->SetActive(value);
    // A selected puppy has its own avoidance priority; deselecting returns it to the table's
    // value.
    SetPriority(value ? kSelectedPriority : P());
}

void MainAniAI::ChangeScale() {
    const float s = GameManager::Instance().PlacementScale(Key());
    GetTransform().SetLocalScale(Vec3(s));
}

void MainAniAI::ChangeLevel() {
    const float s = GameManager::Instance().PlacementScale(Key());
    // Stops tweens already running on this transform, so an earlier scaling cannot compete with
    // the new one.
    engine::Tweens::Kill(&GetTransform());
    engine::Tweens::Scale(GetTransform(), Vec3(s), 0.3f).SetEase(engine::Ease::InBack);
}

void MainAniAI::TouchDog(const std::string& aniName) {
    // Stored before the switch, because the stage plays this clip on entry.
    mTouchAni = aniName;
    mStage->SetNextStage("LyingOnScreenTouch");
}

void MainAniAI::InitPonyInfo() {
    mSelectPonyInfo =
        SelectPonyInfo::Generate(GameManager::Instance().SelectAniKey(), [](SelectPonyInfo* frame) {
            engine::Log::Info("SelectPonyInfo: " + std::to_string(frame->PonyKey()));
        });
}

// The first click selects; a double click counts only on a puppy already selected.
void MainAniAI::OnClickSelf() {
    if (!mSelected) OnSelected.Raise(this);
}

void MainAniAI::OnDoubleClickSelf() {
    if (mSelected) OnTouchTips.Raise(this);
}

// Tests this puppy's box against the selected one's, which counts only when it is not in Idle.
// Boxes that just touch overlap. A selected puppy is compared with itself and so overlaps outside
// Idle, which ends its own AIRoam.
bool MainAniAI::Overlaps() const {
    MainAniAI* sel = MainScene_ ? MainScene_->SelectDog() : nullptr;
    if (sel == nullptr || sel->CurStage() == "Idle") return false;
    auto* a = sel->GetGameObject().GetComponent<engine::BoxCollider>();
    auto* b = GetGameObject().GetComponent<engine::BoxCollider>();
    if (a == nullptr || b == nullptr) return false;
    const engine::Bounds ba = a->Bounds();
    const engine::Bounds bb = b->Bounds();
    const Vec3 amin = ba.Min(), amax = ba.Max(), bmin = bb.Min(), bmax = bb.Max();
    return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y &&
           amin.z <= bmax.z && bmin.z <= amax.z;
}

void MainAniAI::RndStrs(std::vector<std::string>& list) {
    // Shuffled in place, without a copy: slot k takes the i-th of the names not yet drawn,
    // and those keep their order behind it, as drawing from a shrinking list would.
    for (size_t k = 0; k < list.size(); ++k) {
        // Relies on Range leaving out its upper bound: an i equal to size - k would reach past the
        // end.
        const auto i = size_t(engine::Random::Range(0, int(list.size() - k)));
        const auto first = list.begin() + std::ptrdiff_t(k);
        // From A B C D with k = 0 and i = 2, C moves to the front and gives C A B D; the next
        // round draws from A B D.
        std::rotate(first, first + std::ptrdiff_t(i), first + std::ptrdiff_t(i) + 1);
    }
}

// Expects the agent to be enabled already, as both stages that call it do. An index outside the
// list is ignored and leaves the puppy without a new destination.
void MainAniAI::GoToPoint(int index) {
    if (!mRandomPoints) {
        engine::Log::Error("查询点为空！！");
        return;
    }
    if (index < 0 || size_t(index) >= mRandomPoints->Points().size()) return;
    const Vec3 p = mRandomPoints->Points()[size_t(index)].Pos;
    const Vec3 here = GetTransform().Position();
    // Keeps the puppy's own height, so only the ground distance decides between walking and
    // running.
    const Vec3 dest(p.x, here.y, p.z);
    const float dx = dest.x - here.x, dz = dest.z - here.z;
    // Offsets of 1.2 and 1.5 give about 1.92, below 2, so the puppy walks at 0.2; farther points
    // are run to at 0.5.
    const bool near = std::sqrt(dx * dx + dz * dz) < 2.0f;
    if (mAgent) mAgent->Speed = near ? 0.2f : 0.5f;
    Play(near ? mAniTags->AniWalk : mAniTags->AniRun, 0.3f, 0.9f);
    if (mAgent) mAgent->SetDestination(dest);
}

void MainAniAI::PlayNextIdle(float fade) {
    auto& list = mAniTags->_idleAnimations;
    if (list.empty()) return;
    // The whole list is played once before it is shuffled again, so no clip returns until the
    // others have had their turn.
    if (size_t(_idleAnimationIndex) >= list.size()) {
        _idleAnimationIndex = 0;
        RndStrs(list);
    }
    Play(list[size_t(_idleAnimationIndex++)], fade, 0.6f);
}

// Alternates between the basic idle clip and an extra: after an extra it returns to AniIdel1, and
// AniIdel1 repeats until a random draw lets the puppy roam or play the next extra.
void MainAniAI::OnIdleAniCompleted(const std::string& name, Entity* /*sender*/, int loopTimes) {
    if (name != mAniTags->AniIdel1) {
        Play(mAniTags->AniIdel1, 0.3f, 0.9f);
        return;
    }
    // The draw is 0 to 2, so at loopTimes 1 two of three draws keep the clip going, at 2 one does,
    // and from 3 on the puppy moves on.
    if (engine::Random::Range(0, 3) >= loopTimes) return;
    // Two draws of three lead to roaming, but a selected puppy and one in the way of the selected
    // one stay where they are.
    if (!mSelected && !Overlaps() && engine::Random::Range(0, 3) < 2) {
        mStage->SetNextStage("AIRoam");
        return;
    }
    PlayNextIdle(0.3f);
}

void MainAniAI::OnIdleLockAniCompleted(const std::string& name, Entity* /*sender*/, int loopTimes) {
    if (name != mAniTags->AniSleep) {
        Play(mAniTags->AniSleep, 0.3f, 0.9f);
        return;
    }
    // The draw is 3 to 5, so the sleep clip reaches at least loopTimes 4 before an extra can
    // follow, and from 6 on one follows if the list has any.
    if (engine::Random::Range(3, 6) >= loopTimes) return;
    auto& list = mAniTags->_lockAnimations;
    if (list.empty()) return;
    if (size_t(_idleLockAnimationIndex) >= list.size()) {
        _idleLockAnimationIndex = 0;
        RndStrs(list);
    }
    Play(list[size_t(_idleLockAnimationIndex++)], 0.3f, 0.9f);
}

void MainAniAI::BuildStages() {
    // Each Add below takes the stage's name and then its enter, update and leave steps, in that
    // order.
    mStage = std::make_unique<Tarvex::StagePerformer>();
    auto& st = *mStage;
    using Tarvex::Stage;
    const auto none = [](Stage&) {};
    // One handler for the puppy's whole life: the idle stages switch what it does, so
    // entering them adds nothing to the event.
    OnAnimationCompletedWithName.Add(
        [this](const std::string& n, Entity* s, int l) {
            if (mAniListener == AniListener::Idle)
                OnIdleAniCompleted(n, s, l);
            else if (mAniListener == AniListener::IdleLock)
                OnIdleLockAniCompleted(n, s, l);
        },
        this);

    st.Add(
        "Idle",
        [this](Stage&) {
            if (!mAniTags) return;
            _idleAnimationIndex = 0;
            RndStrs(mAniTags->_idleAnimations);
            if (!mAniTags->_idleAnimations.empty())
                Play(mAniTags->_idleAnimations[size_t(_idleAnimationIndex++)], 0.6f, 0.6f);
            // Set only while this stage runs, so clips that end in other stages do not start idle
            // clips.
            mAniListener = AniListener::Idle;
        },
        none, [this](Stage&) { mAniListener = AniListener::None; });

    st.Add(
        "AIRoam", [this](Stage&) { EnableObstacle(false); },
        [this](Stage& s) {
            if (!mRandomPoints) {
                engine::Log::Error(std::to_string(Key()) + ">>>>查询点为空！！");
                return;
            }
            // The walk starts in the first update, after the enter step has switched the obstacle
            // off.
            if (s.LoopTimes == 1) {
                const int i =
                    mRandomPoints->RandomQuery(RandomPoints::CenterArea | RandomPoints::OutSide);
                EnableAgent(true);
                GoToPoint(i);
                return;
            }
            // The first 0.3 s give the agent time to find a path; without that wait, a path not
            // ready yet would end the roam at once. Afterwards it ends on an overlap, a lost path
            // or less than 0.5 left to go.
            if (s.TickTime > 0.3f && (Overlaps() || !mAgent || !mAgent->HasPath() ||
                                      mAgent->RemainingDistance() < 0.5f)) {
                if (mAgent && mAgent->Enabled()) mAgent->ResetPath();
                mStage->SetNextStage("Idle");
            }
        },
        [this](Stage&) {
            EnableAgent(false);
            EnableObstacle(true);
        });

    st.Add(
        "FreeRoam", [this](Stage&) { EnableObstacle(false); },
        [this](Stage& s) {
            // Makes S = 1.5 the unit, so the thresholds below grow with the puppy: at S = 3 all of
            // them double.
            const float sc = S() / 1.5f;
            if (s.LoopTimes == 1) {
                EnableAgent(true);
                if (mAgent) {
                    mAgent->SetDestination(DestPos);
                    mAgent->Speed = 1;
                }
                Play(mAniTags ? mAniTags->AniRun : "", 0.15f, 0.9f);
                return;
            }
            if (!mAgent) return;
            // Set again in each update, so the puppy follows when DestPos is moved during the
            // walk.
            mAgent->SetDestination(DestPos);
            const float rem = mAgent->RemainingDistance();
            // Arrival counts only after a short time, so a path still being computed is not taken
            // for a finished one.
            if ((!mAgent->HasPath() || rem < sc * 0.3f) && s.TickTime > sc * 0.3f) {
                mAgent->ResetPath();
                mStage->SetNextStage("Idle");
                return;
            }
            // Between 0.4 and 0.6 the speed stays as it was, so it does not flip back and forth at
            // a single limit.
            if (rem < sc * 0.4f)
                mAgent->Speed = sc * 0.4f;
            else if (rem > sc * 0.6f)
                mAgent->Speed = sc;
            // The clip follows the real velocity, not the speed asked for. Here too the gap from
            // 0.5 to 0.7 keeps the current clip and prevents flicker.
            const float v = glm::length(mAgent->Velocity());
            if (!mAniTags) return;
            if (v < sc * 0.5f && !IsPlaying(mAniTags->AniWalk))
                Play(mAniTags->AniWalk, 0.15f, 0.9f);
            else if (v > sc * 0.7f && !IsPlaying(mAniTags->AniRun))
                Play(mAniTags->AniRun, 0.15f, 0.9f);
        },
        [this](Stage&) {
            EnableAgent(false);
            EnableObstacle(true);
        });

    st.Add(
        "IdleLock",
        [this](Stage&) {
            if (mAniTags) {
                RndStrs(mAniTags->_lockAnimations);
                Play(mAniTags->AniSleep, 0.1f, 0.9f);
            }
            _idleLockAnimationIndex = 0;
            mAniListener = AniListener::IdleLock;
            SetPriority(1);
            mLockObject = ToolUtils::InstantiatePrefab(kLockPrefab, &GetGameObject(), true);
        },
        [this](Stage&) {
            // The lock is polled, so clearing mIsLocked ends the stage without a call to it.
            if (!mIsLocked) mStage->SetNextStage("Idle");
        },
        [this](Stage&) {
            mAniListener = AniListener::None;
            SetPriority(P());
            if (!Common::IsPlaySoundEffect("Common:button"))
                UiServices::PlaySoundEffect("Common:button");
            // The sound and the unlock effect belong to leaving, so they come with any switch away
            // from this stage, whoever asks for it.
            ToolUtils::InstantiatePrefab(kLockFx, &GetGameObject(), true);
            if (mLockObject) engine::Object::Destroy(mLockObject.Get());
            mLockObject = nullptr;
        });

    // Sends the puppy to an outer point once. The stage does not end by itself; the next one must
    // be set from elsewhere.
    st.Add(
        "RunAway", [this](Stage&) { EnableObstacle(false); },
        [this](Stage& s) {
            if (s.LoopTimes != 1) return;
            if (!mRandomPoints) {
                engine::Log::Error("查询点为空！！");
                return;
            }
            const int i = mRandomPoints->RandomQuery(RandomPoints::OutSide);
            EnableAgent(true);
            GoToPoint(i);
        },
        none);

    st.Add(
        "RunAwayIdle",
        [this](Stage&) {
            if (mAniTags) Play(mAniTags->AniIdel3, 0.1f, 0.9f);
        },
        none, none);

    st.Add(
        "BeCall", [this](Stage&) { EnableObstacle(false); },
        [this](Stage& s) {
            const float sc = S() / 1.5f;
            if (s.LoopTimes == 1) {
                if (mAniTags) Play(mAniTags->AniRun, 0.3f, 0.9f);
                EnableAgent(true);
                if (mAgent) {
                    mAgent->SetDestination(GetTransform().Position() + Vec3(0, 0, 0.5f));
                    // Overrides the usual priority during the call; the leave step restores the
                    // one that fits the selection.
                    mAgent->AvoidancePriority = 10;
                    mAgent->Speed = S() * 0.5f;
                }
                return;
            }
            const bool hasPath = mAgent && mAgent->Enabled() && mAgent->HasPath() &&
                                 mAgent->RemainingDistance() > 0.01f;
            if (hasPath) {
                // Close to the goal the puppy drops to a walk. The speed is lowered only together
                // with the clip change, not in each update.
                if (mAgent->RemainingDistance() < sc * 0.5f) {
                    if (mAniTags && !IsPlaying(mAniTags->AniWalk)) {
                        Play(mAniTags->AniWalk, 0.3f, 0.9f);
                        mAgent->Speed = sc * 0.2f;
                    }
                } else if (mAniTags && !IsPlaying(mAniTags->AniRun)) {
                    Play(mAniTags->AniRun, 0.1f, 0.9f);
                }
                return;
            }
            // Without a path left, the puppy plays AtoB until one second of the stage has passed
            // and then lies down. The wait also covers a path that is not ready yet.
            if (s.TickTime >= 1.0f) {
                if (mAgent && mAgent->Enabled()) mAgent->ResetPath();
                mStage->SetNextStage("LyingOnScreen");
                OnBeCalled.Raise(this);
            } else if (mAniTags && !IsPlaying(mAniTags->AtoB)) {
                Play(mAniTags->AtoB, 0.1f, 0.6f);
            }
        },
        [this](Stage&) {
            SetPriority(mSelected ? kSelectedPriority : P());
            EnableAgent(false);
        });

    st.Add(
        "LyingOnScreen",
        [this](Stage&) {
            engine::Tweens::LocalRotate(GetTransform(), Vec3(0, 180, 0), 0.6f)
                .SetEase(engine::Ease::Linear);
            // The turn takes 0.6 s, so the lying-down clip starts just before it ends and blends
            // into it.
            Invoke("OnStartLyingOnScreen", 0.5f);
            EnableAgent(false);
            EnableBody(false);
        },
        none,
        [this](Stage&) {
            // If the stage is left early, a handler still waiting would later push the puppy into
            // LyingOnScreenIdle.
            RemoveOnceHandler();
            EnableAgent(true);
            EnableBody(true);
        });

    st.Add(
        "LyingOnScreenIdle",
        [this](Stage&) {
            EnableBody(false);
            EnableAgent(false);
            if (mAniTags) Play(mAniTags->AniSleep, 0.1f, 0.9f);
        },
        [this](Stage& s) {
            // After three quiet seconds the sleep clip is played once through the touch stage,
            // which returns here and starts the wait again.
            if (s.TickTime > 3.0f && mAniTags) TouchDog(mAniTags->AniSleep);
        },
        [this](Stage&) {
            EnableBody(true);
            EnableAgent(true);
        });

    st.Add(
        "LyingOnScreenTouch",
        [this](Stage&) {
            EnableAgent(false);
            // Played without looping, as the end of the clip is what leads back through
            // OnTouchOver.
            Play(mTouchAni, 0.1f, 0.9f, false);
            AddOnceHandler(&MainAniAI::OnTouchOver);
        },
        none,
        [this](Stage&) {
            EnableAgent(true);
            RemoveOnceHandler();
        });

    st.Add(
        "LyingOnScreenLeave",
        [this](Stage&) {
            if (mAniTags) Play(mAniTags->AniSleep, 0.1f, 0.9f, false);
            AddOnceHandler(&MainAniAI::OnLeaveOver);
        },
        none, [this](Stage&) { RemoveOnceHandler(); });
}

void MainAniAI::OnTouchOver() {
    RemoveOnceHandler();
    mStage->SetNextStage("LyingOnScreenIdle");
}

void MainAniAI::OnLeaveOver() {
    RemoveOnceHandler();
    // FreeRoam heads for DestPos, so it starts with the puppy's own position: unless a new goal is
    // set, it counts as arrived and falls back to Idle.
    DestPos = GetTransform().Position();
    mStage->SetNextStage("FreeRoam");
}

void MainAniAI::OnLyingOver() {
    RemoveOnceHandler();
    mStage->SetNextStage("LyingOnScreenIdle");
}

// Called by name half a second after LyingOnScreen is entered. The clip runs once, and its end
// moves the puppy on through OnLyingOver.
void MainAniAI::OnStartLyingOnScreen() {
    if (mAniTags) Play(mAniTags->AniSleep, 0.6f, 0.9f, false);
    AddOnceHandler(&MainAniAI::OnLyingOver);
}
