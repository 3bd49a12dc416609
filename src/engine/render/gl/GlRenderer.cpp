/*
 * Draws a frame with OpenGL: meshes under one sun with cascaded shadows, then blended meshes,
 * ground lines and sprites. Init must succeed first, with a GL context current. BeginFrame then
 * empties the queues, SetCamera sets the view, the Draw calls only fill CPU-side lists, and
 * EndFrame does the GL drawing from them. EndFrame groups the meshes into instanced batches,
 * uploads all instances once, renders the shadow atlas and then the picture. Present can
 * afterwards stretch a finished texture over a target, and ReadPixels fetches the result.
 */
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/ShaderProgram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/render/gl/GlApi.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace lh::gl {
namespace {

// Vertex attributes: the mesh's own (position, normal, colour) and, one per
// instance, its model matrix (four columns) and colour. Ribbons and sprites
// carry their colour per vertex and leave the instance ones at their constant
// identity and white; meshes the other way round.
constexpr GLuint kPosition = 0, kNormal = 1, kVertexColor = 2, kInstanceModel = 3, kInstanceColor = 7;

// One program for everything; the vertex colour times the instance colour
// (one of them white). The lit mode is Lambert under the sun with a
// hemisphere ambient (brighter facing up) and a filtered shadow map.
// Normals go through the inverse transpose of the model's 3 × 3 part, so
// squashed and stretched shapes stay lit right: its cofactor matrix (three
// cross products) is that up to the determinant, whose sign is kept, and
// the fragment normalises anyway.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec3 vNormal;
out vec3 vRaw;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vec3 c0 = iModel[0].xyz, c1 = iModel[1].xyz, c2 = iModel[2].xyz;
  mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  // A slab under 2 cm thick (a ground tile, a stepping stone) is lit all over
  // as its broad face the camera sees: its edges are thinner than a pixel, and
  // lit on their own (turned from the sun, or shadowed by the top above them)
  // they draw a dark seam along every edge wherever nothing smooths them.
  vec3 extent = vec3(length(c0), length(c1), length(c2));
  int thin = extent.x < extent.y ? (extent.x < extent.z ? 0 : 2) : (extent.y < extent.z ? 1 : 2);
  float broad = thin == 0 ? min(extent.y, extent.z) : (thin == 1 ? min(extent.x, extent.z) : min(extent.x, extent.y));
  vec3 normal = aNormal;
  if (extent[thin] < 0.02 && extent[thin] * 10.0 < broad && abs(aNormal[thin]) < 0.5) {
    vec3 axis = thin == 0 ? c0 : (thin == 1 ? c1 : c2);
    normal = vec3(0.0);
    normal[thin] = dot(axis, uEye - world.xyz) < 0.0 ? -1.0 : 1.0;
  }
  vNormal = (dot(c0, cofactor[0]) < 0.0 ? -1.0 : 1.0) * (cofactor * normal);
  vRaw = aNormal;
  vColor = aColor * iColor;
  vWorld = world.xyz;
  gl_Position = uViewProj * world;
}
)";

// The sun's cascades share one depth texture, one square tile each. A
// fragment takes the first cascade whose slice of the view reaches past its
// view depth.
const char* kFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec3 vRaw;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uMode;
uniform int uCascades;            // 0: no shadows
uniform mat4 uLightViewProj[4];   // world to atlas coordinates (xy) and depth (z), 0 to 1
uniform vec4 uCascadeFar;         // the view depth where each cascade ends
uniform vec4 uCascadeTile[4];     // each cascade's tile in the atlas, one texel in from its edges
uniform vec4 uCascadeBias;        // depth bias of a surface facing the sun, per cascade
uniform vec4 uDepthAxis;          // view depth = dot(xyz, world) + w
uniform vec2 uShadowTexel;        // one texel of the atlas
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float Sunlit(float facing) {
  if (uCascades == 0) return 1.0;
  float depth = dot(uDepthAxis.xyz, vWorld) + uDepthAxis.w;
  if (depth > uCascadeFar[uCascades - 1]) return 1.0;
  int c = 0;
  for (int i = 0; i < 3; ++i)
    if (i + 1 < uCascades && depth > uCascadeFar[i]) c = i + 1;
  vec3 p = (uLightViewProj[c] * vec4(vWorld, 1.0)).xyz;
  vec4 tile = uCascadeTile[c];
  if (p.x <= tile.x || p.x >= tile.z || p.y <= tile.y || p.y >= tile.w || p.z >= 1.0) return 1.0;
  float bias = uCascadeBias[c] * mix(4.0, 1.0, clamp(facing, 0.0, 1.0));
  // four filtered taps half a texel apart: each compares a 2 x 2 block, 16 texels in all
  float lit = 0.0;
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
  return lit * 0.25;
}

void main() {
  vec4 base = vColor;
  if (uMode == 2 && vRaw.z > 1.5) {
    float r = length(vRaw.xy);
    if (r > 1.0) discard;
    base.a *= 1.0 - smoothstep(0.7, 1.0, r);
  }
  if (uMode == 1 || uMode == 2) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  vec3 toSun = -normalize(uLightDir);
  float facing = dot(n, toSun);
  // mode 3 (lit, translucent) is not in the shadow maps and takes no shadow
  float sun = uMode == 0 ? Sunlit(facing) : 1.0;
  float diffuse = facing > 0.0 ? facing * sun : 0.0;
  vec3 ambient = uAmbient * mix(0.7, 1.15, 0.5 + 0.5 * n.y);
  fragColor = vec4(base.rgb * (ambient + uLightColor * diffuse), base.a);
}
)";

// The shadow map's pass writes depth only.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * iModel * vec4(aPos, 1.0); }
)";

// Nothing to compute: the depth is written by the fixed part of the pipeline, and the shadow
// framebuffer has no colour attachment.
const char* kDepthFragment = R"(
precision mediump float;
void main() {}
)";

// Stretches a picture drawn smaller (the render scale) over the whole
// target: one triangle that covers it, sampled linearly.
const char* kPresentVertex = R"(
out vec2 vUv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alpha is forced to 1, so whatever alpha the picture holds does not reach the target.
const char* kPresentFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uPicture, vUv).rgb, 1.0); }
)";

// Stands in as the atlas matrix of a cascade that has no shadow receivers; see PrepareShadows.
const Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Length of the first three entries of a row of a column-major matrix: how far the output
// coordinate moves at most per unit of world distance. For a parallel box 40 units wide the x row
// has length 2 / 40 = 0.05.
float RowLength(const Mat4& m, int row) {
  return std::sqrt(m[row] * m[row] + m[4 + row] * m[4 + row] + m[8 + row] * m[8 + row]);
}

// Whether a mesh can touch a light box (a view-projection to [-1, 1]³): its
// bounding sphere against the box, so a cascade skips what lies beside it.
bool InLightBox(const Mat4& lightViewProj, MeshShape shape, const Mat4& model) {
  // A sphere in the world reaches radius × row length past its centre on each axis of the box.
  // With a row length of 0.05 and a radius of 2, a centre at x = 1.08 is kept, since the limit is
  // 1.1. A mesh near a corner may be kept without touching the box, which costs a draw but loses
  // no shadow.
  const float radius = BoundingRadius(shape, model);
  const Vec3 c = Apply(lightViewProj, Vec3(model[12], model[13], model[14]));
  return std::abs(c.x) <= 1 + radius * RowLength(lightViewProj, 0) &&
         std::abs(c.y) <= 1 + radius * RowLength(lightViewProj, 1) &&
         std::abs(c.z) <= 1 + radius * RowLength(lightViewProj, 2);
}

// Core since OpenGL 4.6; before that an extension (EXT and ARB name the same enums).
bool HasAnisotropicFiltering() {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // From 4.6 on the feature is part of the core, so drivers need not list an extension. An ES 3.0
  // context reports major version 3 and goes on to the list.
  if (major > 4 || (major == 4 && minor >= 6)) return true;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name && (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
                 std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0))
      return true;
  }
  return false;
}

}  // namespace

// The array is static, so the span stays valid for the whole run. The flag is true for the
// fragment shaders.
std::span<const ShaderSource> ShaderSources() {
  static const ShaderSource sources[] = {
      {"scene.vert", false, kVertex},          {"scene.frag", true, kFragment},
      {"depth.vert", false, kDepthVertex},     {"depth.frag", true, kDepthFragment},
      {"present.vert", false, kPresentVertex}, {"present.frag", true, kPresentFragment},
  };
  return sources;
}

// Deletes GL objects if Init succeeded, so the context must still be current when the renderer is
// destroyed.
GlRenderer::~GlRenderer() { Shutdown(); }

// Links the three programs first and creates buffers only once all have linked. A failure
// therefore has only programs to delete, and ready_ stays as it was, so DrawMesh and EndFrame do
// nothing on a renderer that was never ready.
bool GlRenderer::Init(std::string& error) {
  program_ = LinkProgram(kVertex, kFragment, error);
  if (!program_) return false;
  depthProgram_ = LinkProgram(kDepthVertex, kDepthFragment, error);
  if (!depthProgram_) {
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  presentProgram_ = LinkProgram(kPresentVertex, kPresentFragment, error);
  if (!presentProgram_) {
    glDeleteProgram(program_);
    glDeleteProgram(depthProgram_);
    program_ = depthProgram_ = 0;
    return false;
  }
  uPresentPicture_ = glGetUniformLocation(presentProgram_, "uPicture");
  glGenVertexArrays(1, &presentVao_);  // no attributes: the vertex shader makes its corners
  // Uniform locations belong to one program: uViewProj is looked up in the scene program here and
  // again in the depth program below, and the two values are not interchangeable.
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uEye_ = glGetUniformLocation(program_, "uEye");
  uLightDir_ = glGetUniformLocation(program_, "uLightDir");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uAmbient_ = glGetUniformLocation(program_, "uAmbient");
  uMode_ = glGetUniformLocation(program_, "uMode");
  uLightViewProj_ = glGetUniformLocation(program_, "uLightViewProj");
  uShadowMap_ = glGetUniformLocation(program_, "uShadowMap");
  uCascades_ = glGetUniformLocation(program_, "uCascades");
  uCascadeFar_ = glGetUniformLocation(program_, "uCascadeFar");
  uCascadeTile_ = glGetUniformLocation(program_, "uCascadeTile");
  uCascadeBias_ = glGetUniformLocation(program_, "uCascadeBias");
  uDepthAxis_ = glGetUniformLocation(program_, "uDepthAxis");
  uShadowTexel_ = glGetUniformLocation(program_, "uShadowTexel");
  uDepthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");

  // The index in meshes_ is the value of the MeshShape enumerator, which DrawBatchesOf relies on
  // when it looks a batch's shape up.
  for (int i = 0; i < static_cast<int>(MeshShape::Count); ++i) {
    const MeshData data = BuildMesh(static_cast<MeshShape>(i), meshDetail_);
    GpuMesh& mesh = meshes_[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.ebo);
    // The element buffer binding is stored in the bound vertex array, so it has to happen after
    // glBindVertexArray. Drawing then needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // The colour attribute stays disabled for meshes; DrawBatchesOf gives it a constant white
    // instead.
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    // the instance attributes advance once per instance; PointInstances aims them at each batch
    for (GLuint a = kInstanceModel; a <= kInstanceColor; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    mesh.indexCount = static_cast<int>(data.indices.size());
  }
  // Only the name is made here. UploadInstances allocates the store, which the capacity of 0 makes
  // it do on first use.
  glGenBuffers(1, &instanceVbo_);
  instanceCapacity_ = 0;
  glGenVertexArrays(1, &dynVao_);
  glBindVertexArray(dynVao_);
  glGenBuffers(1, &dynVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  // Ten floats per vertex: position, normal or sprite coordinates, and colour. PushDynamic writes
  // them in this order.
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(kVertexColor);
  glVertexAttribPointer(kVertexColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  // Stays 0 where anisotropic filtering is not supported.
  maxAnisotropy_ = 0;
  if (HasAnisotropicFiltering()) {
    GLfloat most = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
    maxAnisotropy_ = most;
  }
  ready_ = true;
  return true;
}

// Makes the shadow atlas in the wanted size, or keeps the present one if the size matches. Returns
// false if the framebuffer is incomplete, and PrepareShadows then leaves the frame without
// shadows. Rebinds output_, so the frame's target from BeginFrame is current again afterwards.
bool GlRenderer::EnsureShadowMap(int width, int height) {
  if (shadowTex_ && shadowWidth_ == width && shadowHeight_ == height) return true;
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With the comparison on, a lookup returns how much of the reference passes rather than a depth,
  // and linear filtering blends the four neighbouring comparisons. The sampler2DShadow in the
  // fragment shader requires this mode.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has depth only. Without turning off the colour buffers for drawing and
  // reading, desktop OpenGL 3.3 may call it incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, output_);
  glBindTexture(GL_TEXTURE_2D, 0);
  // A size of 0 together with the cleared texture name makes the next call try again from the
  // start.
  shadowWidth_ = complete ? width : 0;
  shadowHeight_ = complete ? height : 0;
  if (!complete) {  // no shadows rather than a broken frame
    glDeleteTextures(1, &shadowTex_);
    shadowTex_ = 0;
  }
  return complete;
}

// Does nothing before a successful Init or on a second call, so the destructor can follow an
// explicit Shutdown. The mesh detail is kept, and a later Init builds at it.
void GlRenderer::Shutdown() {
  if (!ready_) return;
  for (GpuMesh& mesh : meshes_) {
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
    glDeleteVertexArrays(1, &mesh.vao);
  }
  glDeleteBuffers(1, &dynVbo_);
  glDeleteVertexArrays(1, &dynVao_);
  glDeleteBuffers(1, &instanceVbo_);
  instanceVbo_ = 0;
  instanceCapacity_ = 0;
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  shadowTex_ = shadowFbo_ = 0;
  shadowWidth_ = shadowHeight_ = 0;
  glDeleteProgram(program_);
  glDeleteProgram(depthProgram_);
  glDeleteProgram(presentProgram_);
  glDeleteVertexArrays(1, &presentVao_);
  presentProgram_ = presentVao_ = 0;
  ready_ = false;
}

// Binds and clears the target and drops all that was queued. The size and framebuffer are
// remembered because the shadow pass binds its own and must come back to these.
void GlRenderer::BeginFrame(int width, int height, Color clear, unsigned framebuffer) {
  width_ = width;
  height_ = height;
  output_ = framebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glClearColor(clear.r, clear.g, clear.b, 1);
  // The clear reaches the depth buffer only while depth writes are on, which is why EndFrame turns
  // them back on after its blended part.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  lit_.clear();
  transparent_.clear();
  dynamic_.clear();
  batches_.Clear();
  stats_ = {};
  // Widened before the multiplication, so the product is not computed in int.
  stats_.pixels = static_cast<long long>(width) * height;
}

// Rebuilds just the three curved shapes, as the flat ones ignore the segment count. The clamp
// matches BuildMesh's, so a request of 1000 when the detail is already 256 counts as no change.
void GlRenderer::SetMeshDetail(int segments) {
  segments = std::clamp(segments, 3, 256);
  if (segments == meshDetail_) return;
  meshDetail_ = segments;
  if (!ready_) return;  // Init builds them at this detail
  for (MeshShape shape : {MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder}) {
    const MeshData data = BuildMesh(shape, segments);
    GpuMesh& mesh = meshes_[static_cast<std::size_t>(shape)];
    // The vertex array goes first: binding the element buffer below changes whichever vertex array
    // is current. The buffers keep their names and only get new contents, so the attribute
    // pointers set in Init stay valid.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // The count has to follow the new contents, or the draw would read too few or too many
    // indices.
    mesh.indexCount = static_cast<int>(data.indices.size());
  }
  glBindVertexArray(0);
}

// Leaves the given framebuffer and viewport set, not the ones from BeginFrame. It belongs after
// EndFrame, which sets up the rest of the state for its own drawing, and before the next
// BeginFrame, which resets the counts added here.
void GlRenderer::Present(unsigned texture, int width, int height, unsigned framebuffer) {
  if (!ready_ || !texture) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(presentProgram_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(uPresentPicture_, 0);
  glBindVertexArray(presentVao_);
  // Vertices 0, 1 and 2 get the corners (0, 0), (2, 0) and (0, 2), which land at (-1, -1), (3, -1)
  // and (-1, 3). That triangle covers the whole target, and the part outside is clipped.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  stats_.presentedPixels = static_cast<long long>(width) * height;
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Depth testing is put back, while blending and face culling stay off; EndFrame sets both
  // itself.
  glEnable(GL_DEPTH_TEST);
}

// Needed before queuing: DrawMesh measures its sorting distance from eye_, and DrawBillboard reads
// its axes from view_. EndFrame uses the values last set for the whole frame, so changing the
// camera between draws does not give two views.
void GlRenderer::SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) {
  view_ = view;
  projection_ = projection;
  viewProj_ = Multiply(projection, view);
  eye_ = eye;
}

// The pointers are stored in the bound vertex array, so the mesh's own must be bound before the
// call. An instance is 80 bytes: for first = 3 the matrix columns start at bytes 240, 256, 272 and
// 288 and the colour at 304.
void GlRenderer::PointInstances(std::uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = sizeof(MeshInstance);
  const std::size_t base = static_cast<std::size_t>(first) * sizeof(MeshInstance);
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(kInstanceModel + column, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + column * 4 * sizeof(float)));
  glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
}

// Draws a range of batches with the program that is already in use. With scene false, the shadow
// pass, the mode is left alone because uMode_ is a location in the scene program, and the
// triangles are not counted. Needs UploadInstances to have run, since the batches refer to places
// in that buffer.
void GlRenderer::DrawBatchesOf(BatchRange range, bool scene) {
  for (const DrawBatch& batch : batches_.batches(range)) {
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(batch.shape)];
    if (scene) glUniform1i(uMode_, static_cast<int>(batch.mode));
    glBindVertexArray(mesh.vao);
    // ES 3.0 has no base instance: each batch aims the instance attributes at its own first instance
    PointInstances(batch.first);
    if (scene) glVertexAttrib4f(kVertexColor, 1, 1, 1, 1);  // meshes: white vertex colour
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.count));
    ++stats_.drawCalls;
    // A cube has 36 indices, so a batch of 5 cubes adds 12 × 5 = 60 triangles.
    if (scene) stats_.sceneTriangles += static_cast<long long>(mesh.indexCount / 3) * batch.count;
  }
}

// Sends the instances of all passes at once, so it must follow the last AddGrouped or AddRuns of
// the frame. With no instances there are no batches either, and the old store is left as it is.
void GlRenderer::UploadInstances() {
  const std::span<const MeshInstance> instances = batches_.instances();
  if (instances.empty()) return;
  const std::size_t bytes = instances.size_bytes();
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // At least doubles when it grows: from 8000 bytes, a need of 9000 gives 16000 and a need of
  // 20000 gives 20000. It does not shrink until Shutdown, so a scene of steady size keeps the same
  // store size.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, 2 * instanceCapacity_);
  // a fresh store every upload (the driver may still be reading the last frame's), of the size reached so far
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// Only queues the mesh; nothing is drawn until EndFrame. Unlit meshes join the blended list even
// at alpha 1, lit ones only below 1. Lit meshes in lit_ are the ones that cast and take shadows.
void GlRenderer::DrawMesh(MeshShape shape, const Mat4& model, Color color, bool unlit) {
  if (!ready_) return;
  // Elements 12 to 14 of the column-major model are its translation. The squared distance sorts
  // like the distance itself and saves the root.
  const float dx = model[12] - eye_.x, dy = model[13] - eye_.y, dz = model[14] - eye_.z;
  const float depth = dx * dx + dy * dy + dz * dz;
  if (unlit)
    transparent_.push_back({shape, DrawMode::Unlit, model, color, depth});
  else if (color.a < 1)
    transparent_.push_back({shape, DrawMode::LitTranslucent, model, color, depth});
  else
    lit_.push_back({shape, DrawMode::Lit, model, color, depth});
}

// The ten floats must match the stride and offsets set for dynVao_ in Init, and FlushDynamic
// divides by ten to get the vertex count.
void GlRenderer::PushDynamic(Vec3 p, Vec3 n, Color c) {
  dynamic_.insert(dynamic_.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
}

// Turns the points into flat ribbons and discs facing up, with the width measured on the ground
// plane. Fewer than two points or a width of 0 or less draws nothing. The triangles join the same
// list as the sprites and are drawn in the order of the calls.
void GlRenderer::DrawGroundLine(std::span<const Vec3> points, float width, Color color) {
  if (points.size() < 2 || width <= 0) return;
  const Vec3 up(0, 1, 0);
  // two layers: a wider translucent dark edge under the line itself, so a
  // white stroke reads on light grass too
  const struct {
    float half, lift;
    Color colour;
  } layers[] = {{width * 0.8f, 0.015f, Color(0.05f, 0.1f, 0.05f, 0.3f * color.a)}, {width * 0.5f, 0.025f, color}};
  // The dark layer is finished for the whole line before the coloured one starts. Depth writes are
  // off when these are drawn, so the later layer covers the earlier by order.
  for (const auto& layer : layers) {
    const float h = layer.half;
    auto at = [&](Vec3 p) { return Vec3(p.x, p.y + layer.lift, p.z); };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const Vec3 a = at(points[i]), b = at(points[i + 1]);
      float dx = b.x - a.x, dz = b.z - a.z;
      // The length is horizontal, because the ribbon widens in x and z. Two points at the same
      // spot or straight above each other would divide by zero; they get no ribbon, but still
      // their discs.
      const float len = std::sqrt(dx * dx + dz * dz);
      if (len < 1e-5f) continue;
      dx /= len;
      dz /= len;
      // The direction turned by 90° on the ground and scaled to half the width: for (1, 0) along x
      // the side is (0, 0, h).
      const Vec3 side{-dz * h, 0, dx * h};
      const Vec3 a0 = a - side, a1 = a + side, b0 = b - side, b1 = b + side;
      PushDynamic(a0, up, layer.colour), PushDynamic(b0, up, layer.colour), PushDynamic(b1, up, layer.colour);
      PushDynamic(a0, up, layer.colour), PushDynamic(b1, up, layer.colour), PushDynamic(a1, up, layer.colour);
    }
    // round joints and ends: a disc of the line's width at every point
    constexpr int kSegments = 10;
    // A point adds 10 triangles, 30 vertices, to each layer. The discs fill the wedge that opens
    // between two ribbons at a bend.
    for (const Vec3& raw : points) {
      const Vec3 c = at(raw);
      for (int s = 0; s < kSegments; ++s) {
        const float a0 = 6.2831853f * static_cast<float>(s) / kSegments;
        const float a1 = 6.2831853f * static_cast<float>(s + 1) / kSegments;
        PushDynamic(c, up, layer.colour);
        PushDynamic(Vec3(c.x + h * std::cos(a0), c.y, c.z + h * std::sin(a0)), up, layer.colour);
        PushDynamic(Vec3(c.x + h * std::cos(a1), c.y, c.z + h * std::sin(a1)), up, layer.colour);
      }
    }
  }
}

// Queues a square of edge length size that faces the camera, as two triangles. Uses the view of
// the last SetCamera, so a camera set later would leave it turned wrong.
void GlRenderer::DrawBillboard(Vec3 centre, float size, Color color) {
  // camera right and up from the view matrix rows
  const Vec3 right{view_[0], view_[4], view_[8]};
  // A row of the column-major view matrix lies at a stride of 4. Its first three entries are a
  // camera axis in world coordinates.
  const Vec3 up{view_[1], view_[5], view_[9]};
  const float h = size * 0.5f;
  const Vec3 p0 = centre - right * h - up * h, p1 = centre + right * h - up * h;
  const Vec3 p2 = centre + right * h + up * h, p3 = centre - right * h + up * h;
  // the normal slot carries the sprite coordinates (z = 2 marks a sprite)
  const Vec3 u0(-1, -1, 2), u1(1, -1, 2), u2(1, 1, 2), u3(-1, 1, 2);
  // Across the square the coordinates run from -1 to 1, and the fragment shader discards what lies
  // beyond length 1, so the square shows as a soft-edged disc of diameter size. Ground lines have
  // z = 0 in this slot and skip that.
  PushDynamic(p0, u0, color), PushDynamic(p1, u1, color), PushDynamic(p2, u2, color);
  PushDynamic(p0, u0, color), PushDynamic(p2, u2, color), PushDynamic(p3, u3, color);
  ++stats_.sprites;
}

// Fits the cascades to the view and queues the casters of each in batches_, without drawing yet.
// Every early return leaves cascadeCount_ at 0, which makes ShadowPass do nothing and the shader
// treat all as sunlit. Must run while lit_ is still full and before UploadInstances.
void GlRenderer::PrepareShadows() {
  cascadeCount_ = 0;
  const bool wanted = shadows_.enabled && shadows_.distance > 0 && !lit_.empty();
  // Only 1, 2 or 4 cascades fit the layout of the atlas, so a setting of 3 gives 2, and 0 or less
  // gives 1.
  const int count = shadows_.cascades >= 4 ? 4 : shadows_.cascades >= 2 ? 2 : 1;
  const int tile = std::clamp(shadows_.mapSize, 256, 4096);
  // tiles side by side, two rows for four
  const int columns = count == 1 ? 1 : 2, rows = count == 4 ? 2 : 1;
  // The atlas is made only if shadows are wanted. Four tiles of 2048 need 4096 × 4096, two need
  // 4096 × 2048.
  if (!wanted || !EnsureShadowMap(tile * columns, tile * rows)) return;

  const ViewVolume volume = ViewVolumeOf(view_, projection_, eye_);
  // Slice i runs from splits[i] to splits[i + 1], so count cascades read count + 1 distances.
  const std::vector<float> splits = CascadeSplits(count, volume.nearPlane, shadows_.distance);
  const float tw = 1.0f / static_cast<float>(columns), th = 1.0f / static_cast<float>(rows);
  const float texelX = 1.0f / static_cast<float>(shadowWidth_), texelY = 1.0f / static_cast<float>(shadowHeight_);
  for (int i = 0; i < count; ++i) {
    const std::vector<Vec3> points =
        ClipToBand(SliceCorners(volume, splits[static_cast<std::size_t>(i)], splits[static_cast<std::size_t>(i) + 1]),
                   shadows_.floor, shadows_.ceiling);
    // Tiles fill row by row: with four cascades, number 3 gets column 1 and row 1.
    const int column = i % columns, row = i / columns;
    // Both ways through the loop add one to cascadeCount_, so k equals i. An empty slice keeps its
    // place, since the shader finds the cascade by its position among the distances.
    const std::size_t k = static_cast<std::size_t>(cascadeCount_);
    cascadeFar_[k] = splits[static_cast<std::size_t>(i) + 1];
    cascadeBatches_[k] = {};
    if (points.empty()) {  // this slice sees nothing that takes a shadow: a tile that lights everything
      cascadeToAtlas_[k] = kIdentity;
      // The least and greatest values are both 2. Any coordinate is at most 2 or at least 2, so
      // the shader's test for lying outside the tile succeeds at once and returns full light.
      cascadeTile_[k * 4 + 0] = cascadeTile_[k * 4 + 2] = 2;  // outside every coordinate
      cascadeTile_[k * 4 + 1] = cascadeTile_[k * 4 + 3] = 2;
      cascadeBias_[k] = 0;
      ++cascadeCount_;
      continue;
    }
    // One of two ways to lay the light's box around the slice's points; both get the tile size in
    // texels and return the matrix, the texel size and the depth range used below.
    const CascadeFit fit =
        shadows_.stableFit ? StableFit(light_.direction, points, tile) : CloseFit(light_.direction, points, tile);
    // [-1, 1] of the light box to this cascade's tile of the atlas (depth to 0..1)
    Mat4 toTile{};
    // Scales by half a tile and moves to the tile's middle. For column 1 of 2, tw is 0.5, the
    // scale 0.25 and the offset 0.75, so -1 goes to 0.5 and 1 goes to 1.
    toTile[0] = 0.5f * tw, toTile[12] = (static_cast<float>(column) + 0.5f) * tw;
    toTile[5] = 0.5f * th, toTile[13] = (static_cast<float>(row) + 0.5f) * th;
    toTile[10] = 0.5f, toTile[14] = 0.5f;
    toTile[15] = 1;
    cascadeToAtlas_[k] = Multiply(toTile, fit.lightViewProjection);
    // The shader's taps lie half a texel from the point. With the limit one texel in, a tap gets
    // no further than the centre of the tile's outermost texel, so the filter does not mix in the
    // neighbouring tile.
    cascadeTile_[k * 4 + 0] = static_cast<float>(column) * tw + texelX;
    cascadeTile_[k * 4 + 1] = static_cast<float>(row) * th + texelY;
    cascadeTile_[k * 4 + 2] = static_cast<float>(column + 1) * tw - texelX;
    cascadeTile_[k * 4 + 3] = static_cast<float>(row + 1) * th - texelY;
    // three quarters of a texel along the light for a surface facing the sun (four for a grazing one)
    cascadeBias_[k] = 0.75f * fit.texel / fit.depthRange;
    // The casters are drawn with the light box's own matrix and the viewport picks the tile, while
    // the scene shader looks up with the matrix that already includes the tile.
    cascadeLightViewProj_[k] = fit.lightViewProjection;
    cascadeViewport_[k * 4 + 0] = column * tile, cascadeViewport_[k * 4 + 1] = row * tile;
    cascadeViewport_[k * 4 + 2] = cascadeViewport_[k * 4 + 3] = tile;
    // each cascade draws only the meshes that can touch its box
    const Mat4& box = fit.lightViewProjection;
    // A mesh that touches several boxes is copied into the instance array for each of them. The
    // lambda may hold box by reference, because AddGrouped calls it before returning.
    cascadeBatches_[k] =
        batches_.AddGrouped(lit_, [&box](const QueuedMesh& q) { return InLightBox(box, q.shape, q.model); });
    for (const DrawBatch& batch : batches_.batches(cascadeBatches_[k]))
      stats_.shadowDraws += static_cast<int>(batch.count);
    ++cascadeCount_;
  }
}

// Fills the atlas with one depth pass per cascade, from the batches PrepareShadows made. It comes
// after UploadInstances, whose buffer it reads, and before the scene pass, which samples the
// result. The frame's target and viewport are restored at the end.
void GlRenderer::ShadowPass() {
  if (cascadeCount_ == 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowWidth_, shadowHeight_);
  glEnable(GL_DEPTH_TEST);  // without it nothing is written to the map
  glDepthMask(GL_TRUE);
  // Clears all tiles together; a cascade without casters is skipped below and its tile keeps the
  // cleared depth.
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(depthProgram_);
  // both faces cast (flat boxes and planes have no back), pushed back a little against acne
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  // DrawBatchesOf adds to the one total for all passes, so the shadow part is taken as the
  // difference.
  const int before = stats_.drawCalls;
  for (std::size_t k = 0; k < static_cast<std::size_t>(cascadeCount_); ++k) {
    if (cascadeBatches_[k].size() == 0) continue;
    glViewport(cascadeViewport_[k * 4 + 0], cascadeViewport_[k * 4 + 1], cascadeViewport_[k * 4 + 2],
               cascadeViewport_[k * 4 + 3]);
    glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, cascadeLightViewProj_[k].data());
    DrawBatchesOf(cascadeBatches_[k], false);
  }
  stats_.shadowDrawCalls = stats_.drawCalls - before;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, output_);
  glViewport(0, 0, width_, height_);
  // EndFrame binds the atlas for sampling only if this is set.
  stats_.shadowPass = true;
  stats_.shadowCascades = cascadeCount_;
  stats_.shadowTexels = static_cast<long long>(shadowWidth_) * shadowHeight_;
}

// Draws the ground lines and sprites in one call, in the order they were queued. EndFrame must
// already have the scene program in use, blending on and depth writes off. They come after the
// blended meshes and are not sorted by depth, neither among themselves nor against those meshes.
void GlRenderer::FlushDynamic() {
  if (dynamic_.empty()) return;
  glUniform1i(uMode_, static_cast<int>(DrawMode::Sprites));
  glBindVertexArray(dynVao_);
  // the instance attributes are off in this array: their constant values, an identity model and white
  glVertexAttrib4f(kInstanceModel + 0, 1, 0, 0, 0);
  // Constant attribute values belong to the context, not to the vertex array, so they are set
  // again before the draw rather than once in Init.
  glVertexAttrib4f(kInstanceModel + 1, 0, 1, 0, 0);
  glVertexAttrib4f(kInstanceModel + 2, 0, 0, 1, 0);
  glVertexAttrib4f(kInstanceModel + 3, 0, 0, 0, 1);
  glVertexAttrib4f(kInstanceColor, 1, 1, 1, 1);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamic_.size() * sizeof(float)), dynamic_.data(),
               GL_STREAM_DRAW);
  // The winding of a ribbon or a sprite is not matched to the front face set for meshes, so
  // culling could drop them. EndFrame turns it on again.
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(dynamic_.size() / 10));
  ++stats_.drawCalls;
  stats_.dynamicVertices = static_cast<int>(dynamic_.size() / 10);
  dynamic_.clear();
}

// Turns the queues into the picture in a fixed order: all batches, the one upload, the shadow
// atlas, opaque meshes, blended meshes, then lines and sprites. The queues are empty afterwards.
void GlRenderer::EndFrame() {
  if (!ready_) return;
  // every pass's instances in one array, uploaded once: the shadow maps' shares, the opaque meshes grouped by
  // shape, the blended ones back to front (neighbours of one shape and mode drawn together, so the order holds)
  PrepareShadows();
  // on the screen, only what can show in the view: a big battle reaches past the picture's edges
  const ViewPlanes view(viewProj_);
  auto inView = [&view](const QueuedMesh& q) { return InView(view, q.shape, q.model); };
  // Tested against the camera's view, apart from the cascades' own choice: a mesh outside the
  // picture can still throw its shadow into it.
  opaqueBatches_ = batches_.AddGrouped(lit_, inView);
  // Both counts are taken before the view test, so they tell what was queued; meshesInView tells
  // what was left.
  stats_.litMeshes = static_cast<int>(lit_.size());
  stats_.transparentMeshes = static_cast<int>(transparent_.size());
  // Dropping the unseen meshes before sorting saves work, and makes the list's size the number in
  // view, which is added to the statistics further down.
  std::erase_if(transparent_, [&inView](const QueuedMesh& q) { return !inView(q); });
  // Farthest first, since blending needs what lies behind to be there already. Being stable, the
  // sort leaves meshes at equal distance in the order they were queued.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const QueuedMesh& a, const QueuedMesh& b) { return a.depth > b.depth; });
  transparentBatches_ = batches_.AddRuns(transparent_);
  UploadInstances();
  // Uses another program, framebuffer, viewport and culling state, so the scene's state is set
  // after it.
  ShadowPass();

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  // Meshes wind counter-clockwise seen from outside in the game's axes, which
  // are left-handed; the view mirrors z, so on screen their fronts are clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj_.data());
  glUniform3f(uEye_, eye_.x, eye_.y, eye_.z);
  glUniform1i(uCascades_, cascadeCount_);
  // The matrices and tiles are sent for the cascades in use, read as consecutive elements from the
  // start of the arrays. With none, the shader returns before it looks at them.
  if (cascadeCount_ > 0) {
    glUniformMatrix4fv(uLightViewProj_, cascadeCount_, GL_FALSE, cascadeToAtlas_[0].data());
    glUniform4fv(uCascadeTile_, cascadeCount_, cascadeTile_.data());
  }
  // Entries past cascadeCount_ may hold values of an earlier frame; the shader does not use those
  // from uCascades on.
  glUniform4f(uCascadeFar_, cascadeFar_[0], cascadeFar_[1], cascadeFar_[2], cascadeFar_[3]);
  glUniform4f(uCascadeBias_, cascadeBias_[0], cascadeBias_[1], cascadeBias_[2], cascadeBias_[3]);
  {
    const ViewVolume v = ViewVolumeOf(view_, projection_, eye_);
    // Makes dot(xyz, p) + w the distance of p along the view direction. Looking along +z from z =
    // -10, w is 10, and a point at z = 5 has depth 15.
    glUniform4f(uDepthAxis_, v.forward.x, v.forward.y, v.forward.z, -Vec3::Dot(v.forward, eye_));
  }
  glUniform3f(uLightDir_, light_.direction.x, light_.direction.y, light_.direction.z);
  glUniform3f(uLightColor_, light_.color.r, light_.color.g, light_.color.b);
  glUniform3f(uAmbient_, light_.ambient.r, light_.ambient.g, light_.ambient.b);
  // A size of 0 means there is no atlas, and the guard avoids dividing by it.
  glUniform2f(uShadowTexel_, shadowWidth_ > 0 ? 1.0f / static_cast<float>(shadowWidth_) : 0.0f,
              shadowHeight_ > 0 ? 1.0f / static_cast<float>(shadowHeight_) : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, stats_.shadowPass ? shadowTex_ : 0);
  glUniform1i(uShadowMap_, 0);

  DrawBatchesOf(opaqueBatches_, true);
  for (const DrawBatch& batch : batches_.batches(opaqueBatches_)) stats_.meshesInView += static_cast<int>(batch.count);
  lit_.clear();

  glEnable(GL_BLEND);
  // colour blends by alpha; the target's alpha stays opaque, so a camera's
  // texture shows no holes where translucent things cover the sky
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are still tested against the opaque ones, but write no depth, so one does not
  // cut away another drawn after it.
  glDepthMask(GL_FALSE);
  DrawBatchesOf(transparentBatches_, true);
  stats_.meshesInView += static_cast<int>(transparent_.size());
  transparent_.clear();
  FlushDynamic();
  // The next BeginFrame can clear the depth buffer only with writes on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  // Releases the atlas, so it is not still bound for sampling when the next shadow pass draws into
  // it.
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
}

// Copies the lower left width × height pixels of the framebuffer bound for reading into rgba, top
// row first, and resizes the vector to fit. An empty size returns false and leaves rgba untouched.
// To read a finished picture, call it after EndFrame or Present.
bool GlRenderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const {
  if (width <= 0 || height <= 0) return false;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  rgba.resize(bottomUp.size());
  for (int y = 0; y < height; ++y) {
    // OpenGL delivers the bottom row first. With a height of 3, output row 0 comes from row 2, row
    // 1 from row 1 and row 2 from row 0.
    std::memcpy(&rgba[static_cast<std::size_t>(y) * row], &bottomUp[static_cast<std::size_t>(height - 1 - y) * row],
                row);
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no alpha to show
  // An error flag still pending from an earlier GL call also gives false here.
  return glGetError() == GL_NO_ERROR;
}

// Expects width × height × 4 bytes with the top row first, as ReadPixels leaves them; the last
// argument is the bytes per row. Sets error only when it returns false.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace lh::gl
