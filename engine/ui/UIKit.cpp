#include "engine/ui/UIKit.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/ui/UIPanel.h"

namespace engine {

namespace {
struct Task {
    FramePhase phase;
    int order;
    std::function<void()> fn;
};
std::vector<Task>& Tasks() {
    static std::vector<Task> tasks;
    return tasks;
}
// Expires when the World that holds our hooks goes away (its hooks own the token).
std::weak_ptr<int>& Installed() {
    static std::weak_ptr<int> token;
    return token;
}
World*& InstalledWorld() {
    static World* w = nullptr;
    return w;
}
}  // namespace

void AddUIFrameTask(FramePhase phase, int order, std::function<void()> task) {
    Tasks().push_back({phase, order, std::move(task)});
    std::stable_sort(Tasks().begin(), Tasks().end(),
                     [](const Task& a, const Task& b) { return a.order < b.order; });
}

void InstallUIHooks() {
    World* w = World::TryCurrent();
    if (!w) return;
    if (!Installed().expired() && InstalledWorld() == w) return;
    auto token = std::make_shared<int>(0);
    Installed() = token;
    InstalledWorld() = w;
    static const bool panelTask =
        (AddUIFrameTask(FramePhase::Render, -100, [] { UIPanel::UpdateAll(); }), true);
    (void)panelTask;
    for (FramePhase ph : {FramePhase::Input, FramePhase::Animation, FramePhase::Render}) {
        w->AddHook(
            ph,
            [ph, token] {
                // Tasks may add tasks: a phase runs over a copy, whose buffer is kept (the
                // tasks are small callables, copied without the heap).
                static std::vector<Task> run;
                static bool running = false;
                std::vector<Task> nested;
                auto& list = running ? nested : run;
                const bool outer = !running;
                list.assign(Tasks().begin(), Tasks().end());
                running = true;
                for (const Task& t : list)
                    if (t.phase == ph) t.fn();
                if (outer) {
                    running = false;
                    run.clear();
                }
            },
            ph == FramePhase::Render ? -100 : 100);
    }
}

}  // namespace engine
