/*
 * Turns a 2D draw list into one vertex buffer and a short list of runs, then replays the runs as
 * draw calls. Prepare walks the items in order; for each one StartRun picks or opens the last run,
 * and AddRect or AddText appends six vertices per quad to it and updates its count and modes. The
 * last run therefore covers the tail of vertices_, and list order is kept because items never join
 * an earlier run. Draw reads what the latest Prepare left behind, so Init comes first, then
 * Prepare, then Draw.
 */
#include "engine/render/UiPass.h"

#include <cstddef>

#include "engine/render/Font.h"
#include "engine/render/Shaders.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextPass.h"

namespace engine {
namespace {

// Floats because the mode travels to the shader in params.y. The same values are shift counts for
// Run::modes, so they must agree with the bits in ProgramFor.
constexpr float kModeRect = 0, kModeSprite = 1, kModeText = 2;

// Pixels a rect or sprite covers, with the quad's pixel of margin.
float RectArea(const DrawItem2D& item) {
  // The margin is one pixel on each side: a 30 x 30 badge counts as 32 x 32 = 1024 pixels.
  const glm::vec2 size = glm::abs(item.max - item.min) + 2.0f;
  return size.x * size.y;
}

}  // namespace

UiPass::~UiPass() {
  // The ids stay 0 until Init has built every program, so a pass that was never set up makes no GL
  // call here.
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool UiPass::Init(std::string& error) {
  // Indexed by Program, so the order must follow that enum. Each define goes after the #version
  // line, which GLSL requires to come first.
  static constexpr const char* kDefines[kPrograms] = {"#define RECTS\n", "#define SPRITES\n", "#define TEXT\n", ""};
  for (int i = 0; i < kPrograms; ++i)
    if (!programs_[i].Build("ui", shaders::kUiVertex,
                            (std::string("#version 330 core\n") + kDefines[i] + shaders::kUiFragment).c_str(), error))
      return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  // The pointer call records the buffer bound at that moment into the bound vertex array, so both
  // are bound above. Draw then needs just the vertex array. The last argument is a byte offset
  // into that buffer, passed as a pointer.
  auto attrib = [&](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attrib(0, 2, offsetof(Vertex, position));
  attrib(1, 2, offsetof(Vertex, uv));
  attrib(2, 4, offsetof(Vertex, color));
  attrib(3, 4, offsetof(Vertex, shape));
  attrib(4, 4, offsetof(Vertex, params));
  attrib(5, 4, offsetof(Vertex, outline));
  glBindVertexArray(0);
  return true;
}

// Must be called before an item's vertices are appended: a new run takes the current end of
// vertices_ as its first vertex. A 100 x 50 panel counts 102 x 52 = 5304 pixels, over kMixedArea,
// so a label on it opens a new run; a 1024 pixel badge with 500 pixels of text stays in one.
void UiPass::StartRun(Font* font, int sprite, float mode, float area) {
  const unsigned kind = 1u << static_cast<unsigned>(mode);
  Run* last = runs_.empty() ? nullptr : &runs_.back();
  const bool textured = font || sprite >= 0;
  if (last) {
    // Plain rects fit in any run; a textured item needs a run of its texture or of none yet.
    const bool untextured = !last->font && last->sprite < 0;
    const bool texture = !textured || untextured || (last->font == font && last->sprite == sprite);
    // Kinds share a run only while it stays small: its program does every kind's work on
    // each of its pixels (a panel behind a label would pay for the label's text).
    const bool oneKind = (last->modes | kind) == kind;
    // Items of one kind share a run at any size; the area limit applies to mixing alone.
    if (texture && (oneKind || (mixKinds_ && last->area + area <= kMixedArea))) {
      // A run of plain rects has no texture yet, so it adopts this item's. From then on items with
      // another texture are turned away.
      if (textured && untextured) {
        last->font = font;
        last->sprite = sprite;
      }
      last->area += area;
      return;
    }
  }
  runs_.push_back({font, sprite, vertices_.size(), 0, 0, area});
}

void UiPass::AddRect(const DrawItem2D& item, float mode, glm::vec2 uvMin, glm::vec2 uvMax) {
  // The corners may come in either order. Texture coordinates follow the sorted corners, so
  // swapping them does not mirror a sprite.
  const glm::vec2 lo = glm::min(item.min, item.max), hi = glm::max(item.min, item.max);
  const glm::vec2 half = (hi - lo) * 0.5f, center = (lo + hi) * 0.5f;
  // An empty rect adds nothing, which also keeps the division by hi - lo below from hitting zero.
  // If StartRun has just opened a run for it, that run can stay at count 0, and Draw skips it.
  if (half.x <= 0 || half.y <= 0) return;
  // One pixel of margin so the anti-aliased edge is not clipped by the quad.
  const glm::vec2 m(1);
  const glm::vec4 params(item.cornerRadius, mode, item.grayscale ? 1.0f : 0.0f, 0);
  auto corner = [&](glm::vec2 p) {
    // In the margin t leaves 0..1, which keeps the image exactly on the rect: 10 pixels wide gives
    // -0.1 and 1.1 at the outer corners.
    const glm::vec2 t = (p - lo) / (hi - lo);
    const glm::vec2 uv = uvMin + (uvMax - uvMin) * t;
    return Vertex{p, uv, item.color, glm::vec4(p - center, half), params, glm::vec4(0)};
  };
  const Vertex a = corner(lo - m), b = corner({hi.x + m.x, lo.y - m.y}), c = corner(hi + m),
               d = corner({lo.x - m.x, hi.y + m.y});
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
  // Measured from the end of the buffer, which works because this run is the last one.
  runs_.back().count = vertices_.size() - runs_.back().first;
  runs_.back().modes |= 1u << static_cast<unsigned>(mode);
}

UiPass::Program UiPass::ProgramFor(unsigned modes) {
  // Rects and sprites together use the sprite program. Text that shares a run with rects gets the
  // mixed one; text and sprites never share a run, since their textures differ.
  constexpr unsigned kRect = 1u << 0, kSprite = 1u << 1, kTextMode = 1u << 2;
  if (modes == kRect) return kRects;
  if ((modes & ~(kRect | kSprite)) == 0) return kSprites;
  if (modes == kTextMode) return kText;
  return kMixed;
}

void UiPass::AddText(const DrawItem2D& item) {
  Font* font = FontLibrary::Get(item.bold);
  // Leaves before StartRun, so text that cannot be drawn does not split the run before it.
  if (!font || item.text.empty() || item.fontSize <= 0) return;
  const Font::Layout layout = font->LayoutText(item.text, item.fontSize, item.align);
  // Aligned across the box and centred down it.
  const glm::vec2 lo = glm::min(item.min, item.max), hi = glm::max(item.min, item.max);
  // For a box from 100 to 300 and text 80 wide, x is 100 for left, 160 for centre and 220 for
  // right. Centred text wider than its box sticks out equally on both sides.
  float x = lo.x;
  if (item.align == TextAlign::Center) x = (lo.x + hi.x - layout.size.x) * 0.5f;
  if (item.align == TextAlign::Right) x = hi.x - layout.size.x;
  const glm::vec2 origin(x, (lo.y + hi.y - layout.size.y) * 0.5f);
  float area = 0;
  // Sums the glyph quads, not the label's box, since those are the pixels the text program is run
  // for.
  for (const Font::Quad& q : layout.quads) area += (q.max.x - q.min.x) * (q.max.y - q.min.y);
  StartRun(font, -1, kModeText, area);
  const glm::vec4 params(0, kModeText, item.grayscale ? 1.0f : 0.0f, 0);
  for (const Font::Quad& q : layout.quads) {
    auto v = [&](glm::vec2 p, glm::vec2 uv) {
      return Vertex{origin + p, uv, item.color, glm::vec4(0), params, item.outlineColor};
    };
    const Vertex a = v(q.min, q.uvMin), b = v({q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}), c = v(q.max, q.uvMax),
                 d = v({q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y});
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
  }
  runs_.back().count = vertices_.size() - runs_.back().first;
  runs_.back().modes |= 1u << static_cast<unsigned>(kModeText);
}

void UiPass::Prepare(const DrawList2D& list) {
  vertices_.clear();
  runs_.clear();
  for (const DrawItem2D& item : list.items) {
    // Text with a transparent fill is still drawn when its outline shows.
    if (item.color.a <= 0 && (item.kind != DrawItem2D::Kind::Text || item.outlineColor.a <= 0)) continue;
    switch (item.kind) {
      case DrawItem2D::Kind::Rect:
        StartRun(nullptr, -1, kModeRect, RectArea(item));
        AddRect(item, kModeRect, glm::vec2(0), glm::vec2(1));
        break;
      case DrawItem2D::Kind::Sprite:
        if (!SpriteRegistry::Get(item.spriteId)) break;  // an unknown sprite draws nothing
        StartRun(nullptr, item.spriteId, kModeSprite, RectArea(item));
        AddRect(item, kModeSprite, glm::vec2(0), glm::vec2(1));
        break;
      case DrawItem2D::Kind::Text:
        AddText(item);
        break;
    }
  }
  if (vertices_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Replaces the whole store each frame, so the driver need not wait for draws still reading the
  // old one.
  glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), vertices_.data(), GL_STREAM_DRAW);
}

void UiPass::Draw(int width, int height, GlTextures& textures) {
  drawCalls_ = 0;
  if (vertices_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up in the target: 0.5 over 0.5 gives 0.75,
  // where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  GLuint used = 0;
  for (const Run& r : runs_) {
    if (r.count == 0) continue;
    GlProgram& program = programs_[ProgramFor(r.modes)];
    // Uniforms belong to a program and are set after Use, once per switch; neighbouring runs with
    // the same program skip this.
    if (program.id() != used) {
      program.Use();
      program.Set("uScreen", glm::vec2(width, height));
      program.Set("uTexture", 0);
      program.Set("uOutlineEdge", kTextOutlineEdge);
      used = program.id();
    }
    const GLuint tex = r.font ? textures.FontAtlas(*r.font) : r.sprite >= 0 ? textures.Sprite(r.sprite) : textures.White();
    glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    ++drawCalls_;
  }
  // Leaves blending off and culling and depth test on, whatever they were before the call.
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
