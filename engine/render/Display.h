#pragma once
// The window (SDL2 + OpenGL 3.3 core) or the offscreen display (EGL on Mesa), or a null
// renderer when no GL can be had. Either way the frame is drawn into an offscreen image the
// size of the screen; Present shows it in the window.
#include <string>

#include "engine/render/Image.h"

struct SDL_Window;

namespace engine {

struct DisplayOptions {
    int width = 1280, height = 720;
    bool headless = false;
    std::string title = "Puppy Yard";
    bool vsync = false;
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
    static void Resize(int width, int height);
    static int Width();
    static int Height();
    // Renders all enabled cameras by depth into the screen image. The render hook calls it;
    // call it directly when no World is ticking.
    static void RenderFrame();
    static void Present();
    // The last rendered frame, RGBA8 top-left origin; blank for the null renderer.
    static Image ReadPixels();
    // "OpenGL 4.5 (llvmpipe ...)" or "null".
    static std::string RendererName();
    // Re-installs the render hook into the current World (Open does it once).
    static void AttachToWorld();
};

}  // namespace engine
