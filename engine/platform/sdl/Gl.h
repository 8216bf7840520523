// The OpenGL declarations of the window back end: epoxy's loader on the desktop (OpenGL 3.3
// core), the OpenGL ES 3.0 header in a browser (WebGL 2), whose functions are linked in.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
