/*
 * Draws the world's text labels as textured quads, in two steps per frame. Prepare picks the
 * visible labels, sorts them, turns their glyphs into world-space triangles and uploads them as
 * one vertex buffer; Draw then issues one call for each run of vertices that share a font and a
 * depth mode. The runs index into that buffer, so Prepare must come before Draw. Init has to
 * succeed before either, since it makes the program, the vertex array and the buffer.
 */
#include "engine/render/TextPass.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/Font.h"
#include "engine/render/MeshPass.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Transform.h"

namespace engine {

TextPass::~TextPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool TextPass::Init(std::string& error) {
  if (!program_.Build("text", shaders::WithAtmosphere(shaders::kTextVertex).c_str(), shaders::kTextFragment, error))
    return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, outline)));
  glBindVertexArray(0);
  return true;
}

void TextPass::Prepare(const RenderView& v) {
  vertices_.clear();
  runs_.clear();
  struct Item {
    TextLabel* label;
    float distance;
  };
  std::vector<Item> items;
  for (TextLabel* l : TextLabel::All()) {
    if (!l->IsVisible()) continue;
    const glm::vec3 p = l->transform()->position();
    // Depth along the view direction, taken at the label's origin alone: a label whose origin is
    // nearer than the near plane is dropped whole.
    const float d = glm::dot(p - v.position, v.forward);
    if (d < v.nearClip || d > v.farClip) continue;
    items.push_back({l, d});
  }
  // Farthest first, because the quads are blended without writing depth and nearer text must go
  // over farther text.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
  for (const Item& it : items) {
    TextLabel& l = *it.label;
    Font* font = FontLibrary::Get(l.bold);
    if (!font) continue;
    // Consecutive labels of the same face and depth mode go in one draw.
    if (runs_.empty() || runs_.back().font != font || runs_.back().depthTest != l.depthTest)
      runs_.push_back({font, l.depthTest, vertices_.size(), 0});
    const Font::Layout layout = font->LayoutText(l.text, Font::kAtlasEm, l.alignment);
    // With a font size of 0.5 and an atlas line height of 50, one atlas pixel becomes 0.01 units.
    const float unit = l.fontSize / font->LineHeight(Font::kAtlasEm);  // atlas pixels -> local units
    const Transform* t = l.transform();
    // The camera's right, up and forward become the label's x, y and z, which lays the text
    // parallel to the screen.
    const glm::quat rotation = l.faceCamera ? glm::quat_cast(glm::mat3(v.right, v.up, v.forward)) : t->rotation();
    glm::mat4 model = glm::mat4_cast(rotation);
    const glm::vec3 scale = t->lossyScale() * unit;
    model[0] *= scale.x;
    model[1] *= scale.y;
    model[2] *= scale.z;
    model[3] = glm::vec4(t->position(), 1);
    const glm::vec2 half = layout.size * 0.5f;
    const glm::vec4 outline = l.outlineColor.a > 0 ? l.outlineColor : glm::vec4(0);
    for (const Font::Quad& q : layout.quads) {
      // Layout y runs down; the label's +y is up.
      auto corner = [&](float x, float y, float u, float w) {
        // Centres the layout on the object: one of 40 by 10 has its top left corner at (-20, 5).
        const glm::vec3 local(x - half.x, half.y - y, 0);
        return Vertex{glm::vec3(model * glm::vec4(local, 1)), {u, w}, l.color, outline};
      };
      const Vertex a = corner(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y);
      const Vertex b = corner(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y);
      const Vertex c = corner(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y);
      const Vertex d = corner(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y);
      vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    }
    // Counted from the run's start, so it grows with each label: 10 quads give 60 vertices, and 5
    // more in the same run give 90.
    runs_.back().count = vertices_.size() - runs_.back().first;
  }
  if (vertices_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), vertices_.data(), GL_STREAM_DRAW);
}

void TextPass::Draw(const RenderView& v, const RenderSettings& s, GlTextures& textures) {
  drawCalls_ = 0;
  if (vertices_.empty()) return;
  program_.Use();
  program_.Set("uViewProj", v.viewProj);
  program_.Set("uAtlas", 0);
  program_.Set("uOutlineEdge", kTextOutlineEdge);
  SetAtmosphereUniforms(program_, v, s);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  for (const Run& r : runs_) {
    if (r.count == 0) continue;
    glBindTexture(GL_TEXTURE_2D, textures.FontAtlas(*r.font));
    if (r.depthTest)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    ++drawCalls_;
  }
  // Depth testing goes back on whatever mode the last run used.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
