/*
 * Opens one process-wide display as a window, an offscreen image or a null renderer that draws
 * nothing, and carries every frame through it. Open picks the backend, fits the page into the
 * window and tells the device where the screen lies; the hook it leaves in the World then calls
 * RenderFrame in the render phase. Present is a separate step that swaps the window's buffers
 * after the frame has been drawn. All functions share a single static state, and GL calls depend
 * on the context being current on the calling thread. Teardown runs device first, then the window
 * or EGL, because GL objects can only be released while their context lives.
 */
#include "engine/render/Display.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Device.h"
#include "engine/render/GlHeaders.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// At most one of the two backends is live: window with sdlContext, or the three egl handles. Their
// empty values mark a backend as not started, which lets the stop functions run at any time. Sizes
// stay filled in after Close and under the null renderer, so size queries go on answering.
struct DisplayState {
    bool open = false;
    // Open but without GL: the page and its size are kept, while drawing, presenting and reading
    // pixels are skipped.
    bool null = false;
    bool headless = false;
    int width = 0, height = 0;     // the page
    int windowW = 0, windowH = 0;  // the window, or the headless image
    int pageX = 0, pageY = 0;      // the page's corner in the window
    float minAspect = 0, maxAspect = 0;
    // May hold kAutoSamples until Open has seen which renderer it got, then the number settled on.
    // The driver may grant fewer; Samples() tells what is in use.
    int samples = 0;  // asked for
    Color letterbox;
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    // Only compared with the current World, never called through, since the World it was taken
    // from may no longer exist.
    World* hookWorld = nullptr;
    int hookId = -1;
    bool warnedNull = false;
    std::string rendererName = "null";
};

DisplayState& S() {
    static DisplayState s;
    return s;
}

// Starts a GL 3.3 core context without a window, first on Mesa's surfaceless platform, then on the
// default display with a pbuffer. The state is written only once everything has succeeded; each
// failure undoes its own steps, so the caller has nothing to clean up.
bool StartEgl(int width, int height) {
    DisplayState& s = S();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Asked without a display, this lists the client extensions. It gives null where EGL can't
    // answer that, hence the check before the search.
    const char* exts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool surfaceless = exts && std::strstr(exts, "EGL_MESA_platform_surfaceless");
    EGLDisplay dpy = EGL_NO_DISPLAY;
    if (getPlatformDisplay && surfaceless)
        dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    bool usePbuffer = false;
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        usePbuffer = true;
        if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) return false;
    }
    // EGL creates OpenGL ES contexts unless told otherwise, so desktop GL has to be bound before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(dpy);
        return false;
    }
    const EGLint attrs[] = {EGL_SURFACE_TYPE,
                            usePbuffer ? EGL_PBUFFER_BIT : 0,
                            EGL_RENDERABLE_TYPE,
                            EGL_OPENGL_BIT,
                            EGL_RED_SIZE,
                            8,
                            EGL_GREEN_SIZE,
                            8,
                            EGL_BLUE_SIZE,
                            8,
                            EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match nothing, so the count is checked as well. A surface
    // type of 0 puts no demand on the config.
    if (!eglChooseConfig(dpy, attrs, &config, 1, &count) || count == 0) {
        // Surfaceless displays may offer configs without a surface type at all.
        const EGLint any[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        if (!eglChooseConfig(dpy, any, &config, 1, &count) || count == 0) {
            eglTerminate(dpy);
            return false;
        }
    }
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttrs);
    if (ctx == EGL_NO_CONTEXT) {
        eglTerminate(dpy);
        return false;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (usePbuffer) {
        const EGLint pb[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = eglCreatePbufferSurface(dpy, config, pb);
    }
    // On the surfaceless path both surfaces are EGL_NO_SURFACE: the context has no default
    // framebuffer, and drawing goes to the offscreen screen target instead.
    if (!eglMakeCurrent(dpy, surface, surface, ctx)) {
        if (surface != EGL_NO_SURFACE) eglDestroySurface(dpy, surface);
        eglDestroyContext(dpy, ctx);
        eglTerminate(dpy);
        return false;
    }
    s.eglDisplay = dpy;
    s.eglContext = ctx;
    s.eglSurface = surface;
    return true;
}

// The software rasteriser frees and takes back megabytes every frame; left to the default,
// the allocator hands the top of the heap back to the system each time, and taking it again
// costs page faults and a TLB flush on every rasteriser thread. Keep it.
void KeepFreedHeap() {
    // A static initialiser, so the limits are set once per process however often the display is
    // opened. Free memory at the top of the heap is given back only above 32 MiB, and each growth
    // of the heap asks for 16 MiB more than needed.
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, 32 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        return true;
    }();
    (void)done;
}

// Does nothing when EGL was never started, so Open and Close call it without asking which backend
// is live. The context is unbound first, because EGL puts off destroying one that is still
// current.
void StopEgl() {
    DisplayState& s = S();
    if (s.eglDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(s.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s.eglSurface != EGL_NO_SURFACE) eglDestroySurface(s.eglDisplay, s.eglSurface);
    if (s.eglContext != EGL_NO_CONTEXT) eglDestroyContext(s.eglDisplay, s.eglContext);
    eglTerminate(s.eglDisplay);
    s.eglDisplay = EGL_NO_DISPLAY;
    s.eglContext = EGL_NO_CONTEXT;
    s.eglSurface = EGL_NO_SURFACE;
}

// Leaves a window with a current context in the state, or neither of them and the video subsystem
// released again.
bool StartWindow(const DisplayOptions& o) {
    DisplayState& s = S();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::WarningF("No window: {}", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when the window and context are made, so they must be set before
    // create runs.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The page is drawn straight into the window: no depth-less default framebuffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The sample count is part of the window's pixel format, so each attempt makes a new window.
    // If the window comes up but its context doesn't, the window is destroyed before the next
    // attempt.
    const auto create = [&](int samples) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    o.width, o.height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!s.window) return false;
        s.sdlContext = SDL_GL_CreateContext(s.window);
        if (s.sdlContext) return true;
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        return false;
    };
    // Without a multisampled visual, plain edges rather than no window.
    if (!create(o.samples) && !(o.samples > 1 && create(0))) {
        Log::WarningF("No window with OpenGL: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (!s.sdlContext) {
        Log::WarningF("No OpenGL context for the window: {}", SDL_GetError());
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made current.
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    return true;
}

// The context goes before the window it was made for. The video subsystem is released only if a
// window exists, which pairs it with StartWindow's own initialisation; the cleared pointers make a
// second call harmless.
void StopWindow() {
    DisplayState& s = S();
    if (s.sdlContext) SDL_GL_DeleteContext(s.sdlContext);
    if (s.window) {
        SDL_DestroyWindow(s.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    s.sdlContext = nullptr;
    s.window = nullptr;
}

// Used when the samples are left to kAutoSamples and the renderer is not a software one.
constexpr int kGpuSamples = 4;

// Needs a current context, as glGetString returns null without one; that reads as an empty name
// and so as hardware.
bool SoftwareRenderer() {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    return name.find("llvmpipe") != std::string::npos ||
           name.find("softpipe") != std::string::npos || name.find("swrast") != std::string::npos;
}

// The page: the whole window, or the largest centred rectangle of the nearest aspect.
void PlacePage(int windowW, int windowH) {
    DisplayState& s = S();
    // At least one pixel each way, so the aspect below never divides by zero.
    s.windowW = std::max(windowW, 1);
    s.windowH = std::max(windowH, 1);
    int w = s.windowW, h = s.windowH;
    // With a 1000x500 window and maxAspect 1.5, the aspect 2 is too wide: the page becomes 750x500
    // with pageX 125. With a 400x1000 window and minAspect 0.5, the aspect 0.4 is too narrow: the
    // page becomes 400x800 with pageY 100. A bound of 0 is skipped.
    const float aspect = float(w) / float(h);
    if (s.maxAspect > 0 && aspect > s.maxAspect)
        w = std::max(1, int(std::lround(float(h) * s.maxAspect)));
    else if (s.minAspect > 0 && aspect < s.minAspect)
        h = std::max(1, int(std::lround(float(w) / s.minAspect)));
    s.width = w;
    s.height = h;
    s.pageX = (s.windowW - w) / 2;
    s.pageY = (s.windowH - h) / 2;
    Screen::SetSize(w, h);
}

// Headless the screen is the offscreen image; in a window, the back buffer around the page.
bool PlaceScreen() {
    DisplayState& s = S();
    if (s.window) {
        detail::DrawScreenToWindow(true, s.pageX, s.pageY, s.width, s.height);
        // An offscreen image made for a capture is made again at the next one.
        detail::ReleaseScreenTarget();
        return true;
    }
    detail::DrawScreenToWindow(false);
    return detail::CreateScreenTarget(s.width, s.height, s.samples);
}

// False exactly when there are letterbox bars to paint.
bool PageFillsWindow() {
    const DisplayState& s = S();
    return s.width == s.windowW && s.height == s.windowH;
}

}  // namespace

// Tries a window, then EGL, then settles for the null renderer, so valid options always end in an
// open display. The order matters: the context must exist before the device starts, the renderer
// must be known before automatic samples are settled, and the window's real drawable size must be
// known before the screen is placed.
bool Display::Open(const DisplayOptions& options) {
    if (options.width <= 0 || options.height <= 0) {
        Log::ErrorF("Display size {}x{} is not valid", options.width, options.height);
        return false;
    }
    DisplayState& s = S();
    if (s.open) {
        // On an open display only the size is taken from the options; the aspects, samples,
        // letterbox and title of the first Open stay.
        if (options.width != s.windowW || options.height != s.windowH)
            Resize(options.width, options.height);
        AttachToWorld();
        return true;
    }
    s.minAspect = options.minAspect;
    s.maxAspect = options.maxAspect;
    s.samples = options.samples;
    s.letterbox = options.letterbox;
    // A first placement from the requested size, so that the null renderer has a page too. A
    // window replaces it below with its drawable size.
    PlacePage(options.width, options.height);
    s.headless = options.headless;
    bool gl = false;
    const bool draw = options.draw;
    if (!draw) Log::Info("Display: drawing is off");
    if (draw && !options.headless) {
        // Whether the renderer is software can only be asked of a live context, so automatic mode
        // starts with a plain window and decides afterwards.
        DisplayOptions first = options;
        if (first.samples == DisplayOptions::kAutoSamples) first.samples = 0;
        gl = StartWindow(first);
    }
    if (!gl) {
        // Also reached when a window was wanted but couldn't be had, so IsHeadless can be true
        // though the options said otherwise.
        s.headless = true;
        if (draw) gl = StartEgl(options.width, options.height);
    }
    // Only one backend can be running here; stopping the other is a no-op.
    if (gl && !detail::DeviceStart()) {
        StopWindow();
        StopEgl();
        gl = false;
    }
    bool smooth = false;
    if (gl && s.samples == DisplayOptions::kAutoSamples) {
        // Samples cost a software rasteriser nine times the frame; a smoothing pass over the
        // finished frame costs it a fraction.
        smooth = SoftwareRenderer();
        s.samples = smooth ? 0 : kGpuSamples;
        // The window's samples belong to its pixel format: made again to have them.
        if (s.window && s.samples > 1) {
            // The device lets go of its GL objects while the old context is still current;
            // StopWindow then destroys that context.
            detail::DeviceStop();
            StopWindow();
            DisplayOptions again = options;
            again.samples = s.samples;
            gl = StartWindow(again) && detail::DeviceStart();
            if (!gl) {
                StopWindow();
                // The multisampled window failed, so go back to a plain one and record 0, which
                // later offscreen captures use as well.
                s.samples = 0;
                again.samples = 0;
                gl = StartWindow(again) && detail::DeviceStart();
            }
        }
    }
    if (gl && s.window) {
        // The drawable can differ from the requested size, through the window manager or a
        // high-density screen. The page is counted in drawable pixels.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        if (w > 0 && h > 0) PlacePage(w, h);
    }
    if (gl && !PlaceScreen()) {
        detail::DeviceStop();
        StopWindow();
        StopEgl();
        gl = false;
    }
    s.null = !gl;
    if (gl) {
        detail::SetEdgeSmoothing(smooth);
        KeepFreedHeap();
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        s.rendererName = std::string("OpenGL ") + (version ? version : "?") + " (" +
                         (renderer ? renderer : "?") + ")";
    } else {
        s.rendererName = "null";
        // The flag outlives Close, so reopening without GL doesn't repeat the warning.
        if (!s.warnedNull) {
            s.warnedNull = true;
            Log::Warning("No OpenGL available: rendering disabled, captures are blank");
        }
    }
    s.open = true;
    // Has to follow s.open = true, because Samples() answers 0 for a display that is not open.
    if (gl) detail::SetTargetSamples(Samples());
    Screen::SetSize(s.width, s.height);
    AttachToWorld();
    if (gl)
        Log::InfoF("Display: {}x{} page in a {}x{} {}, {} samples{}, {}", s.width, s.height,
                   s.windowW, s.windowH, s.window ? "window" : "image", Samples(),
                   detail::EdgeSmoothing() ? " and smoothed edges" : "", s.rendererName);
    return true;
}

void Display::AttachToWorld() {
    DisplayState& s = S();
    World* w = World::TryCurrent();
    if (!w) return;
    // Drops the earlier hook in the same World first; otherwise calling this twice would render
    // each frame twice. A hook left in another World is not touched, since that World may be gone.
    if (s.hookWorld == w && s.hookId >= 0) w->RemoveHook(s.hookId);
    s.hookWorld = w;
    s.hookId = w->AddHook(
        FramePhase::Render, [] { Display::RenderFrame(); }, 0);
}

// The hook is removed only if its World is still the current one. A second call returns at once.
void Display::Close() {
    DisplayState& s = S();
    if (!s.open) return;
    if (World* w = World::TryCurrent(); w && w == s.hookWorld && s.hookId >= 0)
        w->RemoveHook(s.hookId);
    s.hookWorld = nullptr;
    s.hookId = -1;
    // Before the context is destroyed, as the device's GL objects belong to it.
    detail::DeviceStop();
    StopWindow();
    StopEgl();
    s.open = false;
    s.null = false;
}

bool Display::IsOpen() {
    return S().open;
}

// A closed display counts as null too, so a false result means there is GL to draw with.
bool Display::IsNull() {
    return !S().open || S().null;
}

bool Display::IsHeadless() {
    return S().headless;
}

// Null when headless, null-rendered or closed. The display keeps ownership, and the pointer dies
// with Close or when Open remakes the window.
SDL_Window* Display::SdlWindow() {
    return S().window;
}

int Display::Width() {
    return S().width;
}

int Display::Height() {
    return S().height;
}

int Display::WindowWidth() {
    return S().windowW;
}

int Display::WindowHeight() {
    return S().windowH;
}

Rect Display::PageRect() {
    const DisplayState& s = S();
    return {float(s.pageX), float(s.pageY), float(s.width), float(s.height)};
}

// Take a window of 1000x500 points with a 2000x1000 drawable and a 1500x1000 page at pageX 250.
// The point (200, 100) scales to (400, 200), giving x = 400 - 250 = 150 and y = 1000 - 200 - 0 =
// 800. Nothing is clamped: points on the bars come out negative or beyond the page's size.
Vec2 Display::WindowToScreen(Vec2 window) {
    const DisplayState& s = S();
    // Without an open display there is no page offset or scale to apply, so only the y axis is
    // turned over.
    if (!s.open) return {window.x, float(Screen::Height()) - window.y};
    // SDL reports window points; a high-density drawable has more pixels than points.
    float sx = 1, sy = 1;
    if (s.window) {
        int pw = 0, ph = 0;
        SDL_GetWindowSize(s.window, &pw, &ph);
        if (pw > 0 && ph > 0) sx = float(s.windowW) / float(pw), sy = float(s.windowH) / float(ph);
    }
    const float x = window.x * sx - float(s.pageX);
    const float yFromBottom = float(s.windowH) - window.y * sy - float(s.pageY);
    return {x, yFromBottom};
}

int Display::Samples() {
    const DisplayState& s = S();
    if (!s.open || s.null) return 0;
    if (s.window) {
        int n = 0;
        // Asks the context what it really got, which may be less than s.samples. A single sample
        // is reported as 0, meaning not multisampled.
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &n);
        return n > 1 ? n : 0;
    }
    return detail::ScreenSamples();
}

bool Display::EdgesSmoothed() {
    const DisplayState& s = S();
    return s.open && !s.null && detail::EdgeSmoothing();
}

// Before Open, or with the null renderer, only the page is placed; with GL, the screen is moved or
// remade to match. Sizes of zero or less are ignored.
void Display::Resize(int width, int height) {
    DisplayState& s = S();
    if (width <= 0 || height <= 0) return;
    if (s.window && s.open && !s.null) {
        // A script may ask for a size; the window manager may then give another, which comes
        // back as a resize event.
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        // Skipped when the window already has that size, so handling a resize event doesn't ask
        // for another resize.
        if (w != width || h != height) SDL_SetWindowSize(s.window, width, height);
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        // What the window really has wins over what was asked for.
        if (w > 0 && h > 0) width = w, height = h;
    }
    PlacePage(width, height);
    if (s.open && !s.null) PlaceScreen();
}

void Display::RenderFrame() {
    DisplayState& s = S();
    // The bars lie outside the page, where the cameras don't draw, and a swapped back buffer has
    // undefined contents, so they are painted anew each frame before the page.
    if (s.open && !s.null && s.window && !PageFillsWindow()) {
        detail::BindTarget(nullptr);
        // With edge smoothing on, the screen's draws go to a page-sized image, but the bars belong
        // to the window's own framebuffer, which is number 0.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        detail::ClearAll(s.letterbox);
    }
    RenderSystem::RenderAll();
    // After all cameras, since smoothing works on the finished picture.
    detail::FinishScreen();
    // The software rasteriser queues frames without bound: keep at most one in flight.
    if (s.open && !s.null) detail::ThrottleFrames();
}

// Does nothing when headless or null, so a main loop can call it every frame without asking.
void Display::Present() {
    DisplayState& s = S();
    if (!s.open || s.null || !s.window) return;
    SDL_GL_SwapWindow(s.window);
}

// Returns an opaque black image of the page's size when there is no GL. In a window it runs all
// cameras once more, so it shows the scene as it is now and costs a full frame.
Image Display::ReadPixels() {
    DisplayState& s = S();
    Image img(std::max(s.width, 1), std::max(s.height, 1), Color::Black());
    if (!s.open || s.null) return img;
    // Remembered so that a capture made while a render texture is bound leaves the caller's target
    // as it was.
    RenderTexture* keep = detail::BoundTarget();
    if (s.window) {
        // The back buffer is gone once swapped: draw the frame again off screen.
        const Vec2 size = detail::ScreenTargetSize();
        // The offscreen image is kept between captures and remade only when the page's size has
        // changed.
        if (!detail::HasScreenTarget() || size.x != float(s.width) || size.y != float(s.height))
            detail::CreateScreenTarget(s.width, s.height, s.samples);
        detail::DrawScreenToWindow(false);
        RenderSystem::RenderAll();
        detail::FinishScreen();
    }
    detail::BindTarget(nullptr);
    const std::vector<uint8_t> px = detail::ReadBound(0, 0, s.width, s.height);
    // The window becomes the screen again before the old target is bound, because a null target
    // means whatever the screen is at that moment.
    if (s.window) detail::DrawScreenToWindow(true, s.pageX, s.pageY, s.width, s.height);
    detail::BindTarget(keep);
    const size_t row = size_t(s.width) * 4;
    // GL hands back the bottom row first while Image starts at the top, so rows are copied in
    // reverse: at height 3, row 0 comes from source row 2 and row 2 from source row 0.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(&img.rgba[size_t(y) * row], &px[size_t(s.height - 1 - y) * row], row);
    return img;
}

// Set by Open and left alone by Close, so after closing it still names the last renderer; it is
// "null" before the first Open.
std::string Display::RendererName() {
    return S().rendererName;
}

}  // namespace engine
