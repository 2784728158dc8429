// The game as a player starts it, headless on the software renderer at 1280x720: the first
// scene's splash, the switch to the title page and the title page running, every frame drawn
// and waited for at the game's fixed step. Reports the process's peak memory and its growth,
// the worst frame and where it fell, the 99th percentile and the frames over 16 and 50 ms
// (the first frame, the start's own, apart), the frame of the switch to the title;
// beside them a fixed CPU loop and a fixed small GL frame timed before, midway and after, so a
// loaded machine shows as such.
//
// Argument: game seconds. The short run always runs; the ten-minute run only when the filter
// names it (--benchmark_filter=BM_TitleRun/600), and --title_seconds=N adds a run of N seconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); 0 when unreadable.
double StatusMb(std::string_view field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() &&
            line[field.size()] == ':')
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}

// Starts the peak over again from what is resident now, so the figure is this run's.
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The same single-threaded work every time.
double ReferenceCpuMs() {
    std::vector<double> ms;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = Clock::now();
        uint64_t x = 0x9e3779b97f4a7c15ull;
        for (int i = 0; i < 2'000'000; ++i) x = (x ^ (x >> 31)) * 0xbf58476d1ce4e5b9ull + i;
        benchmark::DoNotOptimize(x);
        ms.push_back(MsSince(t0));
    }
    return Median(ms);
}

// The same small frame on the renderer the game uses: overlapping coloured triangles into
// an image of its own, waited for. It leaves the game's target as it was.
class ReferenceFrame {
public:
    ReferenceFrame() : mTarget(RenderTexture::Create(256, 256)), mProbe(Texture::Create(1, 1)) {}
    double Ms() {
        std::vector<double> ms;
        RenderTexture* const was = RenderTexture::Active();
        for (int r = 0; r < 9; ++r) {
            const auto t0 = Clock::now();
            RenderTexture::SetActive(mTarget.get());
            GL::PushMatrix();
            GL::LoadPixelMatrix(0, 256, 0, 256);
            GL::Clear(true, true, Color(0.9f, 0.8f, 0.6f, 1));
            GL::SetMaterial(nullptr);
            GL::Begin(GLMode::Triangles);
            for (int i = 0; i < 400; ++i) {
                const float x = float(i % 20) * 12, y = float(i / 20) * 12;
                GL::Color(Color(float(i % 7) / 7.0f, 0.5f, float(i % 5) / 5.0f, 0.8f));
                GL::Vertex3(x, y, 0);
                GL::Vertex3(x + 60, y, 0);
                GL::Vertex3(x, y + 60, 0);
            }
            GL::End();
            GL::PopMatrix();
            mProbe->ReadPixels({128, 128, 1, 1}, 0, 0);
            benchmark::DoNotOptimize(mProbe->RawPixels().data());
            RenderTexture::SetActive(was);
            ms.push_back(MsSince(t0));
        }
        return Median(ms);
    }

private:
    std::shared_ptr<RenderTexture> mTarget;
    std::shared_ptr<Texture> mProbe;
};

void BM_TitleRun(benchmark::State& state) {
    const int64_t frames = state.range(0) * 60;
    Log::SetConsole(false);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("puppy-title-run-" + std::to_string(::getpid()));
    const double cpu0 = ReferenceCpuMs();
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        ResetPeakMemory();
        HostOptions o;
        o.headless = true;
        o.assets = PUPPY_ASSET_DIR;
        o.dataDir = data.string();
        Host host(o, "Launch");
        if (host.Start() != 0) {
            state.SkipWithError(host.Message().c_str());
            break;
        }
        if (Display::IsNull()) {
            state.SkipWithError("no GL");
            break;
        }
        ReferenceFrame reference;
        const double gl0 = reference.Ms();
        double cpu1 = 0, gl1 = 0, rssFrom = 0;
        // Growth from the end of the first tenth (minute 1 of ten), and never from before
        // the title page has opened.
        const int64_t growthFrom =
            std::max<int64_t>(frames / 10, std::min<int64_t>(600, frames / 2));
        // Reading a pixel waits until the frame is drawn.
        const auto probe = Texture::Create(1, 1);
        std::vector<double> ms;
        ms.reserve(size_t(frames));
        int64_t switchFrame = -1;
        for (int64_t i = 0; i < frames; ++i) {
            if (i == frames / 2) {
                cpu1 = ReferenceCpuMs();
                gl1 = reference.Ms();
            }
            const auto t0 = Clock::now();
            host.Frame();
            probe->ReadPixels({640, 360, 1, 1}, 0, 0);
            benchmark::DoNotOptimize(probe->RawPixels().data());
            ms.push_back(MsSince(t0));
            if (switchFrame < 0) {
                const Scene* active = SceneManager::GetActiveScene();
                if (active != nullptr && active->Name() == "Home") switchFrame = i;
            }
            if (i + 1 == growthFrom) rssFrom = StatusMb("VmRSS");
        }
        const double rssEnd = StatusMb("VmRSS");
        const double peak = StatusMb("VmHWM");
        const double gl2 = reference.Ms();
        const double cpu2 = ReferenceCpuMs();
        host.Finish();

        // The first frame is the start's (first draws of everything); it is given apart.
        state.counters["first_ms"] = ms.front();
        state.counters["switch_frame"] = double(switchFrame);
        state.counters["switch_ms"] = switchFrame >= 0 ? ms[size_t(switchFrame)] : 0;
        ms.front() = 0;
        const auto worst = std::max_element(ms.begin(), ms.end());
        state.counters["worst_ms"] = *worst;
        state.counters["worst_frame"] = double(worst - ms.begin());
        state.counters["over16"] =
            double(std::count_if(ms.begin(), ms.end(), [](double d) { return d > 16; }));
        state.counters["over50"] =
            double(std::count_if(ms.begin(), ms.end(), [](double d) { return d > 50; }));
        std::vector<double> sorted(ms.begin() + 1, ms.end());
        std::sort(sorted.begin(), sorted.end());
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
        state.counters["peak_mb"] = peak;
        state.counters["growth_mb"] = rssEnd - rssFrom;
        state.counters["ref_cpu_ms_0"] = cpu0;
        state.counters["ref_cpu_ms_mid"] = cpu1;
        state.counters["ref_cpu_ms_end"] = cpu2;
        state.counters["ref_gl_ms_0"] = gl0;
        state.counters["ref_gl_ms_mid"] = gl1;
        state.counters["ref_gl_ms_end"] = gl2;
    }
    std::filesystem::remove_all(data);
    Log::SetConsole(true);
}

void Register(int64_t seconds) {
    benchmark::RegisterBenchmark("BM_TitleRun", BM_TitleRun)
        ->Arg(seconds)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    int64_t extra = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a.rfind("--title_seconds=", 0) == 0)
            extra = std::strtoll(argv[i] + a.find('=') + 1, nullptr, 10);
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    // Long enough for the switch and the first title seconds.
    Register(20);
    if (benchmark::GetBenchmarkFilter().find("TitleRun") != std::string::npos) Register(600);
    if (extra > 0 && extra != 20 && extra != 600) Register(std::min<int64_t>(extra, 86400));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
