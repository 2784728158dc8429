// Can a frame's triangles be binned on several threads? On a software rasteriser the thread
// that calls GL shades, clips, sets up and bins every triangle; each GL context bins on its
// own, and the rasteriser's threads are shared. Here N contexts, shared with the display's,
// each on its own thread, draw the same list into their own upright strip (scissored, draws
// outside the strip skipped; edges on the rasteriser's 64-pixel tiles) of one colour + depth
// texture pair; the display's context then samples the result. Argument 0 draws it all on
// the display's context alone.
//
// The label carries a hash of the final image: the same for every argument when strips give
// the same pixels as one context.
#include <EGL/egl.h>
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Display.h"
#include "engine/render/GlHeaders.h"

namespace {

using namespace engine;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCols = 10, kRows = 8, kTrianglesPerDraw = 500;

// Clusters of small lit triangles, one draw a cell, each spilling into its neighbours so
// draws cross the strip edges; every fifth is blended.
struct Scene {
    struct Draw {
        float x0, x1;  // columns of pixels it can reach
        int first;
        bool blended;
    };
    std::vector<Draw> draws;
    std::vector<float> vertices;  // position, normal
    // False: every strip takes every draw and only the scissor keeps it in its strip.
    bool cullByStrip = true;

    explicit Scene(bool cull) : cullByStrip(cull) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < kCols * kRows; ++i) {
            const float cx = -1 + (float(i % kCols) + 0.5f) * 2.f / kCols;
            const float cy = -1 + (float(i / kCols) + 0.5f) * 2.f / kRows;
            const float rx = 1.3f / kCols, ry = 1.3f / kRows, s = 0.02f;
            const float lo = cx - rx, hi = cx + rx + s;
            draws.push_back({(lo * 0.5f + 0.5f) * kWidth - 1, (hi * 0.5f + 0.5f) * kWidth + 1,
                             int(vertices.size() / 6), i % 5 == 4});
            for (int t = 0; t < kTrianglesPerDraw; ++t) {
                const float x = cx + rx * u(rng), y = cy + ry * u(rng), z = u(rng);
                const float nx = 0.5f * u(rng), ny = 0.5f * u(rng);
                for (const auto& [px, py] : {std::pair{x, y}, {x + s, y}, {x, y + s * 1.7f}})
                    vertices.insert(vertices.end(), {px, py, z, nx, ny, 1.f});
            }
        }
    }
};

GLuint Compile(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

GLuint Link(const char* vs, const char* fs) {
    const GLuint p = glCreateProgram();
    const GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

constexpr const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform vec3 uLight;
out vec3 vColor;
void main() {
    gl_Position = vec4(aPos, 1.0);
    vec3 n = normalize(aNormal);
    float d = max(dot(n, uLight), 0.0);
    float s = pow(max(dot(n, normalize(uLight + vec3(0, 0, 1))), 0.0), 16.0);
    vColor = vec3(0.2) + vec3(0.8, 0.6, 0.4) * d + vec3(s);
})";
constexpr const char* kLitFs = R"(#version 330 core
in vec3 vColor;
uniform float uAlpha;
out vec4 oColor;
void main() { oColor = vec4(vColor, uAlpha); })";
constexpr const char* kCopyVs = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID & 1) * 4 - 1, (gl_VertexID & 2) * 2 - 1);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
})";
constexpr const char* kCopyFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame;
out vec4 oColor;
void main() { oColor = texture(uFrame, vUv); })";

// What each context needs of its own: framebuffers, vertex arrays and programs (their
// uniforms) are not shared, or would race.
struct Drawer {
    GLuint fbo = 0, vao = 0, program = 0;
    GLint alpha = -1;

    void Make(GLuint vbo, GLuint color, GLuint depth) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth,
                               0);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        program = Link(kLitVs, kLitFs);
        glUseProgram(program);
        glUniform3f(glGetUniformLocation(program, "uLight"), 0.3f, 0.5f, 0.8f);
        alpha = glGetUniformLocation(program, "uAlpha");
    }

    void Free() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    // The scene inside columns [x0, x1), in list order.
    void DrawStrip(const Scene& scene, int x0, int x1) const {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, 0, x1 - x0, kHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glBindVertexArray(vao);
        for (const Scene::Draw& d : scene.draws) {
            if (scene.cullByStrip && (d.x1 < float(x0) || d.x0 >= float(x1))) continue;
            if (d.blended) {
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            glUniform1f(alpha, d.blended ? 0.5f : 1.f);
            glDrawArrays(GL_TRIANGLES, d.first, kTrianglesPerDraw * 3);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }
};

// Worker threads with their own shared contexts, started once and woken once a frame.
class StripPool {
public:
    StripPool(int strips, EGLDisplay dpy, EGLContext share, const Scene& scene, GLuint vbo,
              GLuint color, GLuint depth)
        : mScene(scene), mDpy(dpy) {
        EGLint id = 0, count = 0;
        eglQueryContext(dpy, share, EGL_CONFIG_ID, &id);
        const EGLint pick[] = {EGL_CONFIG_ID, id, EGL_NONE};
        EGLConfig config = nullptr;
        eglChooseConfig(dpy, pick, &config, 1, &count);
        const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                3,
                                EGL_CONTEXT_MINOR_VERSION,
                                3,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                EGL_NONE};
        for (int i = 0; i < strips; ++i) {
            auto w = std::make_unique<Worker>();
            w->context = eglCreateContext(dpy, config, share, attrs);
            if (w->context == EGL_NO_CONTEXT) break;
            mWorkers.push_back(std::move(w));
        }
        // The strips share the width among the contexts there are.
        constexpr int kTiles = kWidth / 64;
        const int n = int(mWorkers.size());
        for (int i = 0; i < n; ++i) {
            mWorkers[size_t(i)]->x0 = 64 * (kTiles * i / n);
            mWorkers[size_t(i)]->x1 = 64 * (kTiles * (i + 1) / n);
        }
        mPending = int(mWorkers.size());  // each worker reports once its objects are made
        for (auto& w : mWorkers)
            w->thread =
                std::thread([this, w = w.get(), vbo, color, depth] { Run(*w, vbo, color, depth); });
        Wait();
    }

    ~StripPool() {
        {
            std::lock_guard lock(mMutex);
            mQuit = true;
        }
        mWake.notify_all();
        for (auto& w : mWorkers) {
            w->thread.join();
            eglDestroyContext(mDpy, w->context);
        }
    }

    int Strips() const { return int(mWorkers.size()); }

    void DrawFrame() {
        {
            std::lock_guard lock(mMutex);
            ++mFrame;
            mPending = int(mWorkers.size());
        }
        mWake.notify_all();
        Wait();
        // What a context drew is certain to be seen by another only past a fence of it.
        for (auto& w : mWorkers) {
            glWaitSync(w->done, 0, GL_TIMEOUT_IGNORED);
            glDeleteSync(w->done);
            w->done = nullptr;
        }
    }

private:
    struct Worker {
        EGLContext context = EGL_NO_CONTEXT;
        std::thread thread;
        int x0 = 0, x1 = 0;
        GLsync done = nullptr;  // after its strip of the frame
    };

    void Wait() {
        std::unique_lock lock(mMutex);
        mDone.wait(lock, [&] { return mPending == 0; });
    }

    void Finished() {
        {
            std::lock_guard lock(mMutex);
            --mPending;
        }
        mDone.notify_one();
    }

    void Run(Worker& w, GLuint vbo, GLuint color, GLuint depth) {
        eglMakeCurrent(mDpy, EGL_NO_SURFACE, EGL_NO_SURFACE, w.context);
        Drawer drawer;
        drawer.Make(vbo, color, depth);
        glFinish();
        Finished();
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mMutex);
                mWake.wait(lock, [&] { return mQuit || mFrame != seen; });
                if (mQuit) break;
                seen = mFrame;
            }
            drawer.DrawStrip(mScene, w.x0, w.x1);
            w.done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
            Finished();
        }
        drawer.Free();
        eglMakeCurrent(mDpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    const Scene& mScene;
    EGLDisplay mDpy;
    std::vector<std::unique_ptr<Worker>> mWorkers;
    std::mutex mMutex;
    std::condition_variable mWake, mDone;
    uint64_t mFrame = 0;
    int mPending = 0;
    bool mQuit = false;
};

GLuint MakeTexture(GLenum format, GLenum layout, GLenum type) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), kWidth, kHeight, 0, layout, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

void StripFrame(benchmark::State& state, bool cull) {
    World world;
    DisplayOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.headless = true;
    if (!Display::Open(options) || Display::IsNull() || eglGetCurrentContext() == EGL_NO_CONTEXT) {
        state.SkipWithError("no GL");
        Display::Close();
        return;
    }
    const Scene scene(cull);
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size() * sizeof(float)),
                 scene.vertices.data(), GL_STATIC_DRAW);
    const GLuint color = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    const GLuint depth = MakeTexture(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    const GLuint out = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    Drawer main;
    main.Make(vbo, color, depth);
    GLuint outFbo = 0, copyVao = 0;
    glGenFramebuffers(1, &outFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out, 0);
    glGenVertexArrays(1, &copyVao);
    const GLuint copy = Link(kCopyVs, kCopyFs);
    glFinish();  // everything the workers read is in place before they start

    const int asked = int(state.range(0));
    std::unique_ptr<StripPool> pool;
    if (asked > 0)
        pool = std::make_unique<StripPool>(asked, eglGetCurrentDisplay(), eglGetCurrentContext(),
                                           scene, vbo, color, depth);
    if (pool && pool->Strips() == 0) pool.reset();  // no shared context: all on one
    const auto frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, main.fbo);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.98f, 0.86f, 0.62f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (pool) {
            glFlush();  // the clear lands before the strips draw over it
            pool->DrawFrame();
        } else {
            main.DrawStrip(scene, 0, kWidth);
        }
        // Sampling the image, as the smoothing pass does, then waiting for its pixels.
        glBindFramebuffer(GL_FRAMEBUFFER, outFbo);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(copy);
        glBindVertexArray(copyVao);
        glBindTexture(GL_TEXTURE_2D, color);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        uint8_t px[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    };
    frame();
    for (auto _ : state) frame();

    std::vector<uint8_t> image(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    uint64_t hash = 1469598103934665603ull;
    for (const uint8_t c : image) hash = (hash ^ c) * 1099511628211ull;
    char label[32];
    std::snprintf(label, sizeof label, "image %016llx", static_cast<unsigned long long>(hash));
    state.SetLabel(label);
    state.counters["strips"] = pool ? pool->Strips() : 0;
    state.counters["triangles"] = kCols * kRows * kTrianglesPerDraw;

    pool.reset();
    main.Free();
    glDeleteProgram(copy);
    glDeleteVertexArrays(1, &copyVao);
    glDeleteFramebuffers(1, &outFbo);
    const GLuint textures[] = {color, depth, out};
    glDeleteTextures(3, textures);
    glDeleteBuffers(1, &vbo);
    Display::Close();
}
void BM_StripBinning(benchmark::State& state) {
    StripFrame(state, true);
}
BENCHMARK(BM_StripBinning)
    ->DenseRange(0, 4)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// What a triangle outside its strip still costs when its draw is not skipped: against
// BM_StripBinning at the same argument, why each strip must leave out what it cannot reach.
void BM_StripBinningScissorOnly(benchmark::State& state) {
    StripFrame(state, false);
}
BENCHMARK(BM_StripBinningScissorOnly)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
