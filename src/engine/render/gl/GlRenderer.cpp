#include "engine/render/gl/GlRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace lh::gl {
namespace {

// One program for everything: lit (Lambert + ambient) or unlit with alpha; a
// per-vertex colour multiplies the uniform colour (white for meshes).
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vNormal = mat3(uModel) * aNormal;
  vColor = aColor;
  gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

const char* kFragment = R"(
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uUnlit;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor;
  if (uUnlit == 1) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -normalize(uLightDir)), 0.0);
  fragColor = vec4(base.rgb * (uAmbient + uLightColor * diffuse), base.a);
}
)";

unsigned Compile(GLenum kind, const char* body, std::string& error) {
  const std::string source = std::string("#version 330 core\n") + body;
  const char* text = source.c_str();
  const unsigned shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  return r;
}

GlRenderer::~GlRenderer() { Shutdown(); }

bool GlRenderer::Init(std::string& error) {
  const unsigned vs = Compile(GL_VERTEX_SHADER, kVertex, error);
  if (!vs) return false;
  const unsigned fs = Compile(GL_FRAGMENT_SHADER, kFragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    return false;
  }
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLightDir_ = glGetUniformLocation(program_, "uLightDir");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uAmbient_ = glGetUniformLocation(program_, "uAmbient");
  uUnlit_ = glGetUniformLocation(program_, "uUnlit");

  for (int i = 0; i < static_cast<int>(MeshShape::Count); ++i) {
    const MeshData data = BuildMesh(static_cast<MeshShape>(i));
    GpuMesh& mesh = meshes_[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttrib4f(2, 1, 1, 1, 1);  // meshes: white vertex colour
    mesh.indexCount = static_cast<int>(data.indices.size());
  }
  glGenVertexArrays(1, &dynVao_);
  glBindVertexArray(dynVao_);
  glGenBuffers(1, &dynVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  ready_ = true;
  return true;
}

void GlRenderer::Shutdown() {
  if (!ready_) return;
  for (GpuMesh& mesh : meshes_) {
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
    glDeleteVertexArrays(1, &mesh.vao);
  }
  glDeleteBuffers(1, &dynVbo_);
  glDeleteVertexArrays(1, &dynVao_);
  glDeleteProgram(program_);
  ready_ = false;
}

void GlRenderer::BeginFrame(int width, int height, Color clear) {
  glViewport(0, 0, width, height);
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  // Meshes wind counter-clockwise seen from outside in the game's axes, which
  // are left-handed; the view mirrors z, so on screen their fronts are clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  transparent_.clear();
  dynamic_.clear();
  glUseProgram(program_);
}

void GlRenderer::SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) {
  view_ = view;
  projection_ = projection;
  viewProj_ = Multiply(projection, view);
  eye_ = eye;
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj_.data());
  glUniform3f(uLightDir_, light_.direction.x, light_.direction.y, light_.direction.z);
  glUniform3f(uLightColor_, light_.color.r, light_.color.g, light_.color.b);
  glUniform3f(uAmbient_, light_.ambient.r, light_.ambient.g, light_.ambient.b);
}

void GlRenderer::DrawNow(MeshShape shape, const Mat4& model, Color color, bool unlit) {
  const GpuMesh& mesh = meshes_[static_cast<std::size_t>(shape)];
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.data());
  glUniform4f(uColor_, color.r, color.g, color.b, color.a);
  glUniform1i(uUnlit_, unlit ? 1 : 0);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::DrawMesh(MeshShape shape, const Mat4& model, Color color, bool unlit) {
  if (!ready_) return;
  if (unlit) {
    const float dx = model[12] - eye_.x, dy = model[13] - eye_.y, dz = model[14] - eye_.z;
    transparent_.push_back({shape, model, color, dx * dx + dy * dy + dz * dz});
    return;
  }
  DrawNow(shape, model, color, false);
}

void GlRenderer::DrawGroundLine(std::span<const Vec3> points, float width, Color color) {
  if (points.size() < 2) return;
  const float h = width * 0.5f;
  auto push = [&](Vec3 p) {
    dynamic_.insert(dynamic_.end(), {p.x, p.y + 0.02f, p.z, 0, 1, 0, color.r, color.g, color.b, color.a});
  };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec3 a = points[i], b = points[i + 1];
    float dx = b.x - a.x, dz = b.z - a.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len < 1e-5f) continue;
    dx /= len;
    dz /= len;
    const Vec3 side{-dz * h, 0, dx * h};
    const Vec3 a0 = a - side, a1 = a + side, b0 = b - side, b1 = b + side;
    push(a0), push(b0), push(b1), push(a0), push(b1), push(a1);
  }
}

void GlRenderer::DrawBillboard(Vec3 centre, float size, Color color) {
  // camera right and up from the view matrix rows
  const Vec3 right{view_[0], view_[4], view_[8]};
  const Vec3 up{view_[1], view_[5], view_[9]};
  const float h = size * 0.5f;
  const Vec3 p0 = centre - right * h - up * h, p1 = centre + right * h - up * h;
  const Vec3 p2 = centre + right * h + up * h, p3 = centre - right * h + up * h;
  auto push = [&](Vec3 p) {
    dynamic_.insert(dynamic_.end(), {p.x, p.y, p.z, 0, 1, 0, color.r, color.g, color.b, color.a});
  };
  push(p0), push(p1), push(p2), push(p0), push(p2), push(p3);
}

void GlRenderer::FlushDynamic() {
  if (dynamic_.empty()) return;
  static const Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, kIdentity.data());
  glUniform4f(uColor_, 1, 1, 1, 1);
  glUniform1i(uUnlit_, 1);
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamic_.size() * sizeof(float)), dynamic_.data(),
               GL_STREAM_DRAW);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(dynamic_.size() / 10));
  glEnable(GL_CULL_FACE);
  dynamic_.clear();
}

void GlRenderer::EndFrame() {
  if (!ready_) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  std::sort(transparent_.begin(), transparent_.end(),
            [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
  for (const Transparent& t : transparent_) DrawNow(t.shape, t.model, t.color, true);
  transparent_.clear();
  FlushDynamic();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

bool GlRenderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const {
  if (width <= 0 || height <= 0) return false;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  rgba.resize(bottomUp.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&rgba[static_cast<std::size_t>(y) * row], &bottomUp[static_cast<std::size_t>(height - 1 - y) * row],
                row);
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no alpha to show
  return glGetError() == GL_NO_ERROR;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace lh::gl
