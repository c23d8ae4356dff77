/*
 * Chooses the runners' looks from one process-wide switch: level and Config colours when it is
 * off, a fixed list when it is on. Flipping the switch recolours nobody by itself; runners already
 * made change only through ApplyLook.
 */
#include "runners/RunnerPalette.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "runners/CharacterView.h"
#include "runners/MaterialLook.h"
#include "runners/RunnerComponents.h"

namespace Client::RunnerPalette {
namespace {

constexpr size_t kBodySlot = 1;  // the runner mesh's body colour (ContentLooks::RunnerMesh)

bool& Switch() {
  static bool on = false;
  return on;
}

MaterialAsset Look(const char* name, int r, int g, int b, int pattern) { return {name, engine::Rgb255(r, g, b), pattern}; }

}  // namespace

void SetColorBlind(bool on) { Switch() = on; }
bool ColorBlind() { return Switch(); }

// The colours of Okabe and Ito's palette for colour-blind readers (black lifted to a dark
// grey, so a lit body still shows its shape); the patterns are BlockPatterns' 1..8.
const std::vector<MaterialAsset>& ColorBlindLooks() {
  static const std::vector<MaterialAsset> looks = {
      Look("SafeBlue", 0x00, 0x72, 0xb2, 1),       Look("SafeOrange", 0xe6, 0x9f, 0x00, 2),
      Look("SafeSkyBlue", 0x56, 0xb4, 0xe9, 3),    Look("SafeGreen", 0x00, 0x9e, 0x73, 4),
      Look("SafeYellow", 0xf0, 0xe4, 0x42, 5),     Look("SafeVermillion", 0xd5, 0x5e, 0x00, 6),
      Look("SafePurple", 0xcc, 0x79, 0xa7, 7),     Look("SafeBlack", 0x2b, 0x2b, 0x2b, 8),
  };
  return looks;
}

MaterialAsset PlayerLook(const MaterialAsset& level) { return ColorBlind() ? ColorBlindLooks().front() : level; }

MaterialAsset OpponentLook(const std::vector<MaterialAsset>& config, int id) {
  // A negative id would turn into a huge number when cast to size_t, so it counts as opponent 0.
  if (id < 0) id = 0;
  if (ColorBlind()) {
    const std::vector<MaterialAsset>& looks = ColorBlindLooks();
    // Entry 0 is kept for the player. With 8 looks, id 6 takes entry 7 and id 7 wraps to entry 1,
    // sharing it with id 0.
    return looks[1 + static_cast<size_t>(id) % (looks.size() - 1)];
  }
  // Also keeps the modulo below from dividing by zero.
  if (config.empty()) return MaterialAsset{};
  return config[static_cast<size_t>(id) % config.size()];
}

void ApplyLook(Character& character, const MaterialAsset& look) {
  // Stored before the view is checked, so later pick-ups get the new look even when there is no
  // body to recolour.
  character.blockMaterial = look;
  CharacterView* view = character.view;
  if (!view) return;
  // A mesh with fewer than two material slots has no body slot, and its materials stay as they
  // are.
  if (view->meshRenderer && view->meshRenderer->sharedMaterials.size() > kBodySlot)
    view->meshRenderer->sharedMaterials[kBodySlot] = MaterialLook::Get(look);
  if (!view->boxParent) return;
  for (int i = 0; i < view->boxParent->childCount(); ++i)
    MaterialLook::ApplyTo(view->boxParent->GetChild(i)->gameObject(), look);
}

}  // namespace Client::RunnerPalette
