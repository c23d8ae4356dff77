#pragma once
// The synthetic arena shared by the runner and opponent benchmarks: one floor as large as
// the block field, with free blocks on a grid 1.2 apart.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "runners/BlockView.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"

namespace benchsupport {

// A free block as a level lays it out: a kinematic trigger box with its view.
inline engine::GameObject* Block(engine::Transform* parent, glm::vec3 at) {
  engine::GameObject* block = engine::GameObject::Create("Block", parent);
  block->tag = Client::kTagBox;
  block->SetLayer(Client::kLayerFreeBlock);
  block->transform()->SetPosition(at);
  auto* collider = block->AddComponent<engine::BoxCollider>();
  collider->SetSize(glm::vec3(0.8f, 0.3f, 0.5f));
  collider->SetTrigger(true);
  block->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  block->AddComponent<Client::BlockView>();
  return block;
}

struct BlockField {
  Client::StageView* stage = nullptr;
  engine::GameObject* floor = nullptr;
  float side = 0;  // the floor's edge length
};

// One stage under `stagesParent` holding `blockCount` blocks on its floor.
inline BlockField BuildBlockField(engine::Transform* stagesParent, int blockCount) {
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(blockCount))));
  BlockField field;
  field.side = columns * 1.2f + 4;
  engine::GameObject* stage = engine::GameObject::Create("Stage", stagesParent);
  field.stage = stage->AddComponent<Client::StageView>();
  field.stage->blocksParent = engine::GameObject::Create("Blocks", stage->transform())->transform();
  engine::GameObject* floor = engine::GameObject::Create("Floor", stage->transform());
  floor->transform()->SetLocalPosition(glm::vec3(0, -0.5f, 0));
  floor->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(field.side, 1, field.side));
  field.floor = floor;
  for (int i = 0; i < blockCount; ++i) {
    const float x = (i % columns - columns / 2) * 1.2f;
    const float z = (i / columns - columns / 2) * 1.2f;
    Block(field.stage->blocksParent, glm::vec3(x, 0.15f, z));
  }
  return field;
}

// A runner body's stack parent and pick-up trigger (radius 0.5), as the level builder gives
// them; the caller adds the body's rigidbody and whatever else its bench needs.
inline void AddStackAndPickUp(engine::GameObject* body, Client::CharacterView* view) {
  using engine::GameObject;
  view->moveUpType = Client::CharacterView::MoveUpType::Transform;
  view->boxParent = GameObject::Create("Boxes", body->transform())->transform();
  GameObject* pickUp = GameObject::Create("PickUp", body->transform());
  pickUp->tag = Client::kTagPickUp;
  auto* trigger = pickUp->AddComponent<engine::SphereCollider>();
  trigger->SetRadius(0.5f);
  trigger->SetTrigger(true);
  pickUp->AddComponent<Client::CharacterPickUpView>()->characterView = view;
  view->pickUpTransform = pickUp->transform();
}

}  // namespace benchsupport
