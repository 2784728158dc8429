// Building objects from data: a 200-object template with three components per object.
// Target: at most 1 ms per instantiation.
#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/scene/SceneModule.h"

namespace {

// Plain values with no behaviour: a number, a vector and a string. Describe ties each setting name
// to its member, and Components() must use the same names as keys.
class BenchMover : public engine::Component {
    ENGINE_COMPONENT(BenchMover, engine::Component)
public:
    float Speed = 0;
    engine::Vec3 Axis{0.0f};
    std::string Label;
    static void Describe(engine::TypeBuilder<BenchMover>& t) {
        t.Setting("Speed", &BenchMover::Speed)
            .Setting("Axis", &BenchMover::Axis)
            .Setting("Label", &BenchMover::Label);
    }
};

// Target is a path string in the data but a reference to an object here, so building a copy
// includes turning paths into objects. Steps adds a list of numbers.
class BenchLink : public engine::Component {
    ENGINE_COMPONENT(BenchLink, engine::Component)
public:
    engine::Ref<engine::GameObject> Target;
    std::vector<int> Steps;
    static void Describe(engine::TypeBuilder<BenchLink>& t) {
        t.Setting("Target", &BenchLink::Target).Setting("Steps", &BenchLink::Steps);
    }
};

// The colour is written as a hex string in the data, so this type covers a value whose text form
// differs from its member.
class BenchTint : public engine::Component {
    ENGINE_COMPONENT(BenchTint, engine::Component)
public:
    engine::Color Tint;
    bool Lit = false;
    static void Describe(engine::TypeBuilder<BenchTint>& t) {
        t.Setting("Tint", &BenchTint::Tint).Setting("Lit", &BenchTint::Lit);
    }
};

}  // namespace

// The template names its components by these type names, as strings.
ENGINE_REGISTER(BenchMover)
ENGINE_REGISTER(BenchLink)
ENGINE_REGISTER(BenchTint)

namespace {

// The three components of one object. Target is a path that starts at the root's name; i makes
// Speed differ between objects, so i = 3 gives 1.5.
nlohmann::json Components(const std::string& target, int i) {
    return nlohmann::json::array(
        {{{"type", "BenchMover"},
          {"settings", {{"Speed", i * 0.5}, {"Axis", {0, 1, 0}}, {"Label", "item"}}}},
         {{"type", "BenchLink"}, {"settings", {{"Target", target}, {"Steps", {1, 2, 3}}}}},
         {{"type", "BenchTint"}, {"settings", {{"Tint", "#80FF40"}, {"Lit", true}}}}});
}

// Root, 19 groups of 10 items, 9 of which sit under the group: 1 + 19 * 10 + 9 = 200.
std::shared_ptr<const engine::Template> MakeTemplate() {
    nlohmann::json root = {{"name", "Root"},
                           {"transform", {{"position", {0, 0, 0}}}},
                           {"components", Components("Root", 0)},
                           {"children", nlohmann::json::array()}};
    // Running object number, starting at 1 because the root took 0. It reaches 191 after the
    // groups and 200 after the extras.
    int n = 1;
    for (int g = 0; g < 19; ++g) {
        const std::string group = "G" + std::to_string(g);
        // The group takes its number before its items do: G0 is 1 and its items 2 to 10, then G1
        // is 11.
        nlohmann::json node = {{"name", group},
                               {"transform", {{"position", {g, 0, 0}}}},
                               {"components", Components("Root", n++)},
                               {"children", nlohmann::json::array()}};
        for (int k = 0; k < 9; ++k)
            node["children"].push_back({{"name", "I" + std::to_string(k)},
                                        {"layer", 5},
                                        {"transform", {{"position", {0, k, 0}}}},
                                        {"components", Components("Root/" + group, n++)}});
        // push_back copies the node, so its children have to be in place by now.
        root["children"].push_back(node);
    }
    // Nine more direct children of the root, numbered 191 to 199, without a transform or layer.
    // Their target lies two levels below the root.
    for (int k = 0; k < 9; ++k)
        root["children"].push_back(
            {{"name", "Extra" + std::to_string(k)}, {"components", Components("Root/G0/I0", n++)}});
    return engine::Template::Parse({{"objects", {root}}}, "bench.json");
}

// The template is parsed once, before the loop, so the time covers only making the objects under a
// live parent.
void BM_InstantiateTemplate200(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::World world;
    const auto tmpl = MakeTemplate();
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    for (auto _ : state) {
        engine::GameObject* g = engine::Instantiate(*tmpl, &parent->GetTransform());
        benchmark::DoNotOptimize(g);
        // Removing the copy is not timed, but it has to happen in each pass: otherwise 200 more
        // objects would pile up under the parent every iteration. The tick passes zero time.
        state.PauseTiming();
        engine::Object::DestroyImmediate(g);
        world.Tick(0.0f);
        state.ResumeTiming();
    }
    // Taken from the parsed template rather than written as 200, so a change in MakeTemplate shows
    // up in the results.
    state.counters["objects"] = static_cast<double>(tmpl->NodeCount());
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond);

// Copies a live hierarchy instead of a parsed template. The original is built once, untimed, and
// must stay alive through the loop as the source of each copy; the copies are given no parent.
void BM_CloneLive200(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::World world;
    const auto tmpl = MakeTemplate();
    engine::GameObject* original = engine::Instantiate(*tmpl);
    for (auto _ : state) {
        engine::GameObject* g = engine::Instantiate(*original);
        benchmark::DoNotOptimize(g);
        state.PauseTiming();
        engine::Object::DestroyImmediate(g);
        world.Tick(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneLive200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
