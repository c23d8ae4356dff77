/*
 * Compiles and links a vertex and fragment shader pair and remembers where its uniforms are. Build
 * runs Compile for each stage and replaces the held program after a successful link, so a failed
 * rebuild leaves the earlier one in place. The Set overloads go through Location and write to the
 * bound program, so Use must come first.
 */
#include "engine/render/GlProgram.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed char, so an absent log still reads as an empty C string.
  std::vector<char> text(std::max(length, 1));
  program ? glGetProgramInfoLog(object, length, nullptr, text.data())
          : glGetShaderInfoLog(object, length, nullptr, text.data());
  std::string s(text.data());
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

GLuint Compile(GLenum type, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vs, const char* fs, std::string& error) {
  std::string message;
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, message);
  if (!v) {
    error = "the " + name + " vertex shader does not compile: " + message;
    return false;
  }
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, message);
  if (!f) {
    glDeleteShader(v);
    error = "the " + name + " fragment shader does not compile: " + message;
    return false;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are merely marked for deletion here; GL frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "the " + name + " shaders do not link: " + InfoLog(p, true);
    glDeleteProgram(p);
    return false;
  }
  if (id_) glDeleteProgram(id_);
  id_ = p;
  // Locations belong to one linked program, so the old ones may not match the new.
  locations_.clear();
  return true;
}

GLint GlProgram::Location(const char* name) {
  auto it = locations_.find(name);
  // A name the program lacks is cached as -1, which the glUniform calls ignore.
  if (it == locations_.end()) it = locations_.emplace(name, glGetUniformLocation(id_, name)).first;
  return it->second;
}

}  // namespace engine
