/*
 * Requests the sprites and glyphs a picture will need and discards the results, since the lookups
 * matter only for what they leave prepared.
 */
#include "engine/app/PaintAhead.h"

#include <string_view>

#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLabel.h"

namespace engine {
namespace {

void AddGlyphs(bool bold, std::string_view text) {
  Font* font = FontLibrary::Get(bold);
  if (!font) return;
  for (const uint32_t c : DecodeUtf8(text)) font->GetGlyph(c);
}

}  // namespace

void PaintAhead(const DrawList2D& list) {
  for (const DrawItem2D& item : list.items) {
    // What the UI pass skips (fully transparent) is painted when it shows.
    if (item.color.a <= 0 && (item.kind != DrawItem2D::Kind::Text || item.outlineColor.a <= 0)) continue;
    // Text with color.a = 0 and outlineColor.a = 0.5 still gets here, as its outline shows; a
    // sprite with color.a = 0 does not.
    if (item.kind == DrawItem2D::Kind::Sprite) SpriteRegistry::Get(item.spriteId);
    if (item.kind == DrawItem2D::Kind::Text) AddGlyphs(item.bold, item.text);
  }
  for (TextLabel* label : TextLabel::All())
    if (label->IsVisible()) AddGlyphs(label->bold, label->text);
}

}  // namespace engine
