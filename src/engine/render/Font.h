#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawList2D.h"

namespace engine {

// Splits UTF-8 text into code points; a malformed byte becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

// One TrueType face (stb_truetype) and its glyph atlas: a signed distance field, so one
// atlas serves every text size and draws outlines. Glyphs are added on first use. No GL
// here: the renderer uploads the atlas when its version changes, and layout works headless.
class Font {
 public:
  // Glyphs are rendered into the atlas at this size (pixels per em).
  static constexpr float kAtlasEm = 40.0f;
  // The distance field spans this many atlas pixels on each side of a glyph's outline.
  static constexpr int kSpread = 6;
  static constexpr int kAtlasSize = 1024;

  struct Glyph {
    bool inAtlas = false;   // false for blanks (space) and glyphs that did not fit
    glm::vec2 uvMin{0}, uvMax{0};
    glm::vec2 offset{0};    // top-left of the bitmap from the pen on the baseline, atlas pixels, y down
    glm::vec2 size{0};      // bitmap size, atlas pixels
    float advance = 0;      // atlas pixels
  };
  // A glyph's rectangle at a given text size: positions in pixels (y down), atlas uvs.
  struct Quad {
    glm::vec2 min, max;
    glm::vec2 uvMin, uvMax;
  };
  struct Layout {
    std::vector<Quad> quads;
    glm::vec2 size{0};  // the text block: widest line x number of lines x line height
  };

  // Reads a .ttf file; null with a one-line `error` when it cannot be read or parsed.
  static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
  ~Font();

  const std::string& path() const { return path_; }
  // Distances from the baseline, in pixels for text of `pixelSize` per em.
  float Ascent(float pixelSize) const { return ascent_ * pixelSize / kAtlasEm; }
  float LineHeight(float pixelSize) const { return lineHeight_ * pixelSize / kAtlasEm; }

  const Glyph& GetGlyph(uint32_t codepoint);
  // Lays out the text with its block's top-left corner at (0, 0), y down; each line is
  // aligned within the widest line.
  Layout LayoutText(std::string_view text, float pixelSize, TextAlign align);
  glm::vec2 MeasureText(std::string_view text, float pixelSize);

  const std::vector<uint8_t>& atlas() const { return atlas_; }  // kAtlasSize^2, one byte each
  uint64_t atlasVersion() const { return atlasVersion_; }

 private:
  Font() = default;
  bool Place(int w, int h, int& x, int& y);
  float Kerning(int glyphA, int glyphB) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  std::vector<unsigned char> data_;
  float scale_ = 1;  // font units -> atlas pixels
  float ascent_ = 0, lineHeight_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<uint32_t, int> glyphIndex_;
  std::vector<uint8_t> atlas_;
  uint64_t atlasVersion_ = 1;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool reportedFull_ = false;
};

// The game's two faces (regular and bold), found on the system or where the user says.
// Looked for, in order: `overridePath` (a command-line option of the game), the
// FLOODTOWER_FONT environment variable, then DejaVu Sans in the usual system folders.
// Either may name a .ttf file (used for both faces) or a folder holding DejaVuSans.ttf.
class FontLibrary {
 public:
  static inline std::string overridePath;
  // The system folders searched for DejaVu Sans (tests point them elsewhere).
  static inline std::vector<std::string> systemFolders = {
      "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
      "/usr/local/share/fonts/dejavu", "/usr/share/fonts/dejavu-sans-fonts"};

  // Loads both faces once; false with one line for the user when no font file is found.
  static bool Load(std::string& error);
  // Null until Load succeeded. A missing bold face falls back to the regular one.
  static Font* Get(bool bold);
  // The files tried for a face, in order.
  static std::vector<std::string> Candidates(bool bold);
  static void Unload();
};

}  // namespace engine
