#pragma once
#ifdef __EMSCRIPTEN__
// WebGL 2 is OpenGL ES 3.0; its entry points come with emscripten.
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace platform::render {

// Compiles a program from GLSL bodies written for both desktop GL 3.3 core and GLES 3.0;
// the version line (and precision for ES) is prepended here. Throws std::runtime_error with
// the compiler log on failure.
GLuint compileProgram(const char* vertexBody, const char* fragmentBody, bool es = false);

// True when the current context is OpenGL ES.
bool contextIsEs();

}  // namespace platform::render
