/*
 * Renders hat models into sprites in two ways. Shop tiles are registered with a painter that
 * builds a hat, takes its snapshot and destroys it again. Runner previews are drawn from the
 * runner and hat objects already in the level, with their parts gathered in the runner's own
 * space, and each maker remembers the sprites it has drawn. Both ways look sprites up by name in
 * the shared registry before adding one.
 */
#include "content/HatPictures.h"

#include <map>
#include <memory>

#include "content/ContentLooks.h"
#include "content/HatLook.h"
#include "engine/render/MeshSnapshot.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "hats/HatConfig.h"

namespace Client::HatPictures {
namespace {

// Takes the parts from the object's local space through world space into the local space of
// `frame`. Parts of separate objects then line up, and where the runner stands or faces in the
// level does not affect the picture.
std::vector<engine::SnapshotPart> PartsIn(const engine::GameObject& object, const engine::Transform& frame) {
  std::vector<engine::SnapshotPart> parts = engine::SnapshotPartsOf(object);
  const glm::mat4 toFrame = frame.worldToLocalMatrix() * object.transform()->localToWorldMatrix();
  for (engine::SnapshotPart& p : parts) p.model = toFrame * p.model;
  return parts;
}

// The tile picture of one hat: its model is built, drawn and dropped again.
std::vector<uint8_t> PaintTile(const std::string& name, const std::string& look) {
  engine::GameObject* holder = engine::GameObject::Create("HatPicture", nullptr);
  // A look that does not parse falls back to the default HatLook, a white cap, so a tile is still
  // painted.
  engine::GameObject* model = ContentLooks::BuildHat(ParseHatLook(look).value_or(HatLook{}), name, holder->transform());
  engine::SnapshotView view;
  view.pitchDegrees = 24;
  view.margin = 0.1f;
  std::vector<uint8_t> pixels = engine::RenderSnapshot(engine::SnapshotPartsOf(*model), kTileSize, kTileSize, view);
  // The model hangs under the holder, so the snapshot has to be finished before this line.
  engine::GameObject::DestroyImmediate(holder);
  return pixels;
}

}  // namespace

void RegisterTiles(const HatConfig& hats) {
  for (const HatConfig::Hat& hat : hats.hats) {
    if (hat.sprite.empty() || engine::SpriteRegistry::Find(hat.sprite) >= 0) continue;
    // Painted when the shop first shows it: a run without a window never draws a tile.
    engine::SpriteRegistry::RegisterPainted(hat.sprite, kTileSize, kTileSize,
                                            [name = hat.name, look = hat.look] { return PaintTile(name, look); });
  }
}

std::function<int(int id)> PreviewMaker(engine::GameObject* runnerModel, engine::GameObject* hatsParent) {
  // Shared by pointer, so copies of the returned function use one cache.
  auto made = std::make_shared<std::map<int, int>>();
  engine::Ref<engine::GameObject> model(runnerModel), hats(hatsParent);
  return [made, model, hats](int id) {
    if (auto it = made->find(id); it != made->end()) return it->second;
    engine::GameObject* body = model.get();
    // Nothing is cached here, so a later call tries again.
    if (!body) return -1;
    const engine::Transform& frame = *body->transform();
    std::vector<engine::SnapshotPart> parts = PartsIn(*body, frame);
    engine::GameObject* hatsObject = hats.get();
    // The hat id is the child index under the hats object. An id outside that range, such as -1,
    // leaves the runner bare-headed.
    if (hatsObject && id >= 0 && id < hatsObject->transform()->childCount()) {
      auto hat = PartsIn(*hatsObject->transform()->GetChild(id)->gameObject(), frame);
      parts.insert(parts.end(), hat.begin(), hat.end());
    }
    engine::SnapshotView view;
    view.yawDegrees = 20;
    view.pitchDegrees = 10;
    // One sprite per hat for the whole process, redrawn for each level's runner.
    const std::string name = "hat_preview_" + std::to_string(id);
    auto pixels = engine::RenderSnapshot(parts, kPreviewWidth, kPreviewHeight, view);
    int sprite = engine::SpriteRegistry::Find(name);
    if (sprite < 0)
      sprite = engine::SpriteRegistry::Register(name, kPreviewWidth, kPreviewHeight, std::move(pixels));
    else
      engine::SpriteRegistry::Update(sprite, kPreviewWidth, kPreviewHeight, std::move(pixels));
    (*made)[id] = sprite;
    return sprite;
  };
}

}  // namespace Client::HatPictures
