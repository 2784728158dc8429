#pragma once
// OpenGL entry points come straight from GLVND's libOpenGL, which dispatches to whichever
// context (EGL or GLX) is current; no loader needed.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
