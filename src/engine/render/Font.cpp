/*
 * Turns text into positioned glyph quads, keeps the distance-field atlas those quads sample, and
 * finds and holds the two faces handed out by FontLibrary. FontLibrary::Load builds a list of
 * candidate paths and passes existing files to Font::Load until one parses. LayoutText decodes its
 * text and asks GetGlyph for the characters; on first use that rasterises the glyph, packs it
 * through Place and raises the atlas version. Layout therefore changes the font, and a texture
 * made from the atlas must be refreshed afterwards.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace engine {

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = c;
    if (c >= 0x80) {
      // The lead byte gives the number of continuation bytes and the top bits of the code point.
      // For C3 A9, extra is 1 and cp starts as 3, then the loop makes (3 << 6) | 0x29 = 0xE9.
      if ((c >> 5) == 0x6) extra = 1, cp = c & 0x1F;
      else if ((c >> 4) == 0xE) extra = 2, cp = c & 0x0F;
      else if ((c >> 3) == 0x1E) extra = 3, cp = c & 0x07;
      else extra = -1;
    }
    // A sequence cut off by the end of the text fails here, before a byte past the end is read.
    bool ok = extra >= 0 && i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {  // skip one byte and resynchronise on the next
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

struct Font::Impl {
  stbtt_fontinfo info{};
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the font file " + path;
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font);
  // Read in one go: the game waits for its fonts before its window starts to open.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) {
    font->data_.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(font->data_.data()), size)) font->data_.clear();
  }
  font->impl_ = std::make_unique<Impl>();
  // stb_truetype keeps pointing into this buffer, so data_ must stay unchanged for as long as
  // impl_ is used.
  const unsigned char* data = font->data_.data();
  if (font->data_.empty() || stbtt_GetNumberOfFonts(data) < 1 ||
      !stbtt_InitFont(&font->impl_->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    error = "not a usable TrueType font: " + path;
    return nullptr;
  }
  font->path_ = path;
  font->scale_ = stbtt_ScaleForMappingEmToPixels(&font->impl_->info, kAtlasEm);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->impl_->info, &ascent, &descent, &gap);
  font->ascent_ = ascent * font->scale_;
  // stb reports descent as a negative number, so subtracting it adds: 800, -200 and 0 give 1000
  // font units per line.
  font->lineHeight_ = (ascent - descent + gap) * font->scale_;
  font->atlas_.assign(kAtlasSize * kAtlasSize, 0);
  return font;
}

bool Font::Place(int w, int h, int& x, int& y) {
  // Shelf packing: glyphs go left to right along a shelf as tall as its tallest glyph.
  if (shelfX_ + w + 1 > kAtlasSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  // Shelves begin at x = 1 and leave one free texel after each glyph, so a glyph with w + 2 above
  // the atlas size fits on no shelf, not even an empty one.
  if (shelfY_ + h + 1 > kAtlasSize || w + 2 > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

const Font::Glyph& Font::GetGlyph(uint32_t cp) {
  if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
  stbtt_fontinfo& info = impl_->info;
  int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
  if (index == 0 && cp != '?' && cp > 32) index = stbtt_FindGlyphIndex(&info, '?');  // not in the face
  glyphIndex_[cp] = index;
  Glyph g;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
  g.advance = advance * scale_;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The outline is stored as 128 and the value falls by 128 / 6, about 21.3, per texel outwards:
  // 64 at 3 texels, 0 at kSpread.
  const float distScale = 128.0f / kSpread;
  unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale_, index, kSpread, 128, distScale, &w, &h, &xoff, &yoff);
  if (sdf) {
    int x = 0, y = 0;
    if (Place(w, h, x, y)) {
      for (int row = 0; row < h; ++row)
        std::copy_n(sdf + row * w, w, atlas_.begin() + (y + row) * kAtlasSize + x);
      g.inAtlas = true;
      g.uvMin = glm::vec2(x, y) / float(kAtlasSize);
      g.uvMax = glm::vec2(x + w, y + h) / float(kAtlasSize);
      g.offset = {float(xoff), float(yoff)};
      g.size = {float(w), float(h)};
      ++atlasVersion_;
    } else if (!reportedFull_) {
      reportedFull_ = true;
      Log::Error("Font| glyph atlas of {} is full; further new characters are left blank", path_);
    }
    stbtt_FreeSDF(sdf, nullptr);
  }
  // Glyphs that are blank or did not fit are cached too, so they are not rasterised again. The map
  // keeps element addresses across rehashing, so references handed out earlier stay valid.
  return glyphs_.emplace(cp, g).first->second;
}

float Font::Kerning(int a, int b) const {
  return stbtt_GetGlyphKernAdvance(&impl_->info, a, b) * scale_;
}

Font::Layout Font::LayoutText(std::string_view text, float pixelSize, TextAlign align) {
  Layout out;
  const float s = pixelSize / kAtlasEm;
  const std::vector<uint32_t> cps = DecodeUtf8(text);
  // First pass: line widths (in atlas pixels) to align each line.
  std::vector<float> widths(1, 0.0f);
  int prev = -1;
  for (uint32_t cp : cps) {
    if (cp == '\n') {
      widths.push_back(0);
      prev = -1;
      continue;
    }
    // This call fills both glyphs_ and glyphIndex_, which the second pass reads; without it
    // glyphs_.at would throw for a new character.
    const Glyph& g = GetGlyph(cp);
    const int index = glyphIndex_[cp];
    if (prev >= 0) widths.back() += Kerning(prev, index);
    widths.back() += g.advance;
    prev = index;
  }
  // widths starts with one entry, so empty text still has a maximum to take and measures 0 wide by
  // one line high.
  const float widest = *std::max_element(widths.begin(), widths.end());
  out.size = {widest * s, widths.size() * lineHeight_ * s};
  // Second pass: glyph quads.
  size_t line = 0;
  // With a widest line of 100 and this line at 60, slack is 40: centred text starts at 20,
  // right-aligned text at 40.
  auto lineStart = [&](size_t l) {
    const float slack = widest - widths[l];
    return align == TextAlign::Left ? 0.0f : align == TextAlign::Center ? slack * 0.5f : slack;
  };
  float penX = lineStart(0);
  prev = -1;
  for (uint32_t cp : cps) {
    if (cp == '\n') {
      penX = lineStart(++line);
      prev = -1;
      continue;
    }
    const Glyph& g = glyphs_.at(cp);
    const int index = glyphIndex_[cp];
    if (prev >= 0) penX += Kerning(prev, index);
    if (g.inAtlas) {
      const glm::vec2 pen(penX, ascent_ + line * lineHeight_);
      // Positions stay in atlas pixels until here; s converts them, and is 0.5 for 20-pixel text.
      out.quads.push_back({(pen + g.offset) * s, (pen + g.offset + g.size) * s, g.uvMin, g.uvMax});
    }
    penX += g.advance;
    prev = index;
  }
  return out;
}

glm::vec2 Font::MeasureText(std::string_view text, float pixelSize) {
  return LayoutText(text, pixelSize, TextAlign::Left).size;
}

namespace {

std::unique_ptr<Font> regularFace, boldFace;

// A path that is not a directory goes in as given, even when nothing exists there, so that
// LoadFirst can report it.
void AddPlace(std::vector<std::string>& out, const std::string& place, const char* file) {
  if (place.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_directory(place, ec))
    out.push_back((std::filesystem::path(place) / file).string());
  else
    out.push_back(place);
}

// The first candidate that loads. A place the user named that does not load is reported,
// so a typo in the option does not pass unnoticed behind the system font.
std::unique_ptr<Font> LoadFirst(const std::vector<std::string>& candidates, size_t userNamed, std::string& lastError) {
  for (size_t i = 0; i < candidates.size(); ++i) {
    const auto& path = candidates[i];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      if (i < userNamed) Log::Error("Font| no font file at {}", path);
      continue;
    }
    if (auto font = Font::Load(path, lastError)) return font;
    if (i < userNamed) Log::Error("Font| {}", lastError);
  }
  return nullptr;
}

// Has to agree with Candidates, which puts these same non-empty places first; LoadFirst treats
// indexes below this count as named by the user.
size_t UserNamedCount() {
  const char* env = std::getenv("FLOODTOWER_FONT");
  return (FontLibrary::overridePath.empty() ? 0 : 1) + (env && *env ? 1 : 0);
}

}  // namespace

std::vector<std::string> FontLibrary::Candidates(bool bold) {
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::vector<std::string> out;
  AddPlace(out, overridePath, file);
  if (const char* env = std::getenv("FLOODTOWER_FONT")) AddPlace(out, env, file);
  // A single file named by the user serves both faces; a folder is searched for each.
  for (const auto& folder : systemFolders) out.push_back(folder + "/" + file);
  return out;
}

bool FontLibrary::Load(std::string& error) {
  if (regularFace) return true;
  std::string lastError;
  regularFace = LoadFirst(Candidates(false), UserNamedCount(), lastError);
  if (!regularFace) {
    // Name where we looked and how to point elsewhere, in one line.
    std::string where;
    for (const auto& c : Candidates(false)) where += (where.empty() ? "" : ", ") + c;
    error = "no font file: looked for " + where + (lastError.empty() ? "" : " (" + lastError + ")") +
            "; install fonts-dejavu-core or point FLOODTOWER_FONT (or --font) at a .ttf file";
    return false;
  }
  // Passing 0 user-named places keeps a bad path from being logged a second time. The result is
  // not checked, because Get falls back to the regular face.
  boldFace = LoadFirst(Candidates(true), 0, lastError);
  return true;
}

Font* FontLibrary::Get(bool bold) {
  if (bold && boldFace) return boldFace.get();
  return regularFace.get();
}

// Pointers returned earlier by Get dangle after this; a later Load reads the files again.
void FontLibrary::Unload() {
  regularFace.reset();
  boldFace.reset();
}

}  // namespace engine
