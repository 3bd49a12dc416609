/*
 * Turns a pair of shader bodies into a linked program, putting the platform's prelude ahead of
 * each. A failed stage or link goes through Check, which fills the error and frees the object, and
 * the 0 travels up to the caller. On success the caller owns the program.
 */
#include "engine/render/gl/ShaderProgram.h"

#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/ShaderPrelude.h"

namespace lh::gl {
namespace {

// True when the shader or program reached the status; otherwise the error
// gets its log after the prefix, and the object is deleted.
using GetStatus = void (*)(GLuint, GLenum, GLint*);
using GetLog = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);
bool Check(unsigned id, GLenum status, GetStatus getStatus, GetLog getLog, void (*destroy)(GLuint), const char* prefix,
           std::string& error) {
  GLint ok = 0;
  getStatus(id, status, &ok);
  if (ok) return true;
  // A log longer than the buffer is cut short, still null-terminated.
  char log[1024] = {};
  getLog(id, sizeof log, nullptr, log);
  error = std::string(prefix) + log;
  destroy(id);
  return false;
}

unsigned Compile(GLenum kind, const char* body, std::string& error) {
  const std::string source = std::string(kShaderPrelude) + body;
  const char* text = source.c_str();
  const unsigned shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  if (!Check(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, "shader: ", error)) return 0;
  return shader;
}

}  // namespace

unsigned LinkProgram(const char* vertex, const char* fragment, std::string& error) {
  const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    // Check has already deleted the failed fragment shader; the vertex one is left to free here.
    glDeleteShader(vs);
    return 0;
  }
  const unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion and go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!Check(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, "shader link: ", error))
    return 0;
  return program;
}

}  // namespace lh::gl
