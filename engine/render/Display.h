#pragma once
// The window (SDL2 + OpenGL 3.3 core) or the offscreen display (EGL on Mesa), or a null
// renderer when no GL can be had. In a window the frame is drawn straight into the window's
// back buffer and Present swaps it; headless it is drawn into an offscreen image the size of
// the screen. Either may be multisampled; reads see the resolved pixels.
//
// The screen (Screen::Width/Height, cameras, touches) is the page: the whole window, or when
// the window's shape is outside the page's range of aspects, the largest rectangle of the
// nearest aspect centred in it, the rest filled with the letterbox colour.
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

struct SDL_Window;

namespace engine {

struct DisplayOptions {
    int width = 1280, height = 720;
    bool headless = false;
    // False: the null renderer from the start, whatever the machine has.
    bool draw = true;
    std::string title = "Puppy Yard";
    bool vsync = false;
    // The page's width over height is kept within these (0: no bound); a window outside
    // them shows the largest page that fits, centred.
    float minAspect = 0, maxAspect = 0;
    // Samples per pixel for smoothed edges; 0 or 1 for none. Taken as far as the driver goes.
    // kAutoSamples: 4 on a GPU, none on a software rasteriser, where 4 samples cost nine
    // times the frame (bench_platform's BM_YardFrameSamples).
    static constexpr int kAutoSamples = -1;
    int samples = 0;
    // What shows around a letterboxed page.
    Color letterbox{0.99f, 0.91f, 0.76f, 1};
};

class Display {
public:
    // Also sets Screen::SetSize and installs the render hook into the current World.
    // False only when options are invalid; a failed GL start gives the null renderer.
    static bool Open(const DisplayOptions& options);
    static void Close();
    static bool IsOpen();
    static bool IsNull();
    static bool IsHeadless();
    static SDL_Window* SdlWindow();
    // The window's new size in pixels; the page follows.
    static void Resize(int width, int height);
    // The page's size: the screen.
    static int Width();
    static int Height();
    // The window (or headless image) and the page within it, bottom-left origin.
    static int WindowWidth();
    static int WindowHeight();
    static Rect PageRect();
    // Window pixels (top-left origin) to screen pixels (bottom-left origin, page corner).
    static Vec2 WindowToScreen(Vec2 window);
    // Samples per pixel of the screen in use (0: not multisampled).
    static int Samples();
    // Edges are smoothed by a pass over the finished frame (the automatic choice on a
    // software rasteriser, where samples cost too much).
    static bool EdgesSmoothed();
    // Renders all enabled cameras by depth into the screen image. The render hook calls it;
    // call it directly when no World is ticking.
    static void RenderFrame();
    static void Present();
    // The last rendered frame of the page, RGBA8 top-left origin; blank for the null
    // renderer. In a window the frame is drawn again off screen for it.
    static Image ReadPixels();
    // "OpenGL 4.5 (llvmpipe ...)" or "null".
    static std::string RendererName();
    // Re-installs the render hook into the current World (Open does it once).
    static void AttachToWorld();
};

}  // namespace engine
