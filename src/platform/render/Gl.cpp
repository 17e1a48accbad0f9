/*
 * Turns GLSL source into linked GL programs and tells whether the context is OpenGL ES.
 * compileProgram sends both stages through compileStage, and a failed stage or link becomes a
 * std::runtime_error carrying the GL log, thrown after the objects made so far are deleted. A
 * current GL context is needed.
 */
#include "platform/render/Gl.h"

#include <stdexcept>

namespace platform::render {
namespace {

GLuint compileStage(GLenum type, const std::string& src) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader compile failed: ") + log);
  }
  return s;
}

}  // namespace

#ifdef __EMSCRIPTEN__
bool contextIsEs() { return true; }
#else
bool contextIsEs() { return !epoxy_is_desktop_gl(); }
#endif

GLuint compileProgram(const char* vertexBody, const char* fragmentBody, bool es) {
  std::string head = es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  GLuint vs = compileStage(GL_VERTEX_SHADER, head + vertexBody);
  GLuint fs = 0;
  try {
    fs = compileStage(GL_FRAGMENT_SHADER, head + fragmentBody);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // Deleting an attached shader only marks it: GL frees it together with the program, so both can
  // be released before the link result is read.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(prog, sizeof log, nullptr, log);
    glDeleteProgram(prog);
    throw std::runtime_error(std::string("shader link failed: ") + log);
  }
  return prog;
}

}  // namespace platform::render
