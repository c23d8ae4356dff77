#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class UiGraphic;
struct UiMaterial;
}  // namespace engine

namespace Client {

// The look of a button whose action may be unavailable: its graphics drawn with their
// default material or greyed out. Set up before every other behaviour of the scene, so that
// the systems find the graphics in place.
class UIButtonStyle : public engine::Cloneable<UIButtonStyle> {
 public:
  static constexpr int kExecutionOrder = -10000;

  const engine::UiMaterial* grayscaleMaterial = nullptr;
  std::vector<engine::Ref<engine::UiGraphic>> graphics;  // the images and labels it restyles
  bool autoFind = false;  // take every graphic of the object and its active children when loaded

  UIButtonStyle();

  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

  // `graphics` = every UI graphic on this object and its active children.
  void FindGraphics();
  // Draws every graphic with `material`; null restores their default UI material.
  void SetMaterial(const engine::UiMaterial* material);
  void SetGrayscaleState() { SetMaterial(grayscaleMaterial); }
  void SetDefaultState() { SetMaterial(nullptr); }
  // Default look when `v`, grey otherwise.
  void SetDefaultOrGrayState(bool v) { v ? SetDefaultState() : SetGrayscaleState(); }
};

}  // namespace Client
