/*
 * Turns UI clicks into entities that the systems of an ECS world can read. InjectUi must run first
 * to give the emitter its world; until then both emit methods return kNoEntity.
 */
#include "engine/ui/EcsUiEmitter.h"

#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EcsUiEvents.h"

namespace engine {

void EcsUiEmitter::RegisterOneFrames(ecs::Systems& systems) { systems.OneFrameAtEnd<EcsUiClickEvent>(); }

ecs::Entity EcsUiEmitter::CreateEntity() { return world_ ? world_->NewEntity() : ecs::kNoEntity; }

ecs::Entity EcsUiEmitter::EmitClick(std::string_view widgetName, GameObject* sender, glm::vec2 position,
                                    int button) {
  if (!enabled()) return ecs::kNoEntity;
  const ecs::Entity e = CreateEntity();
  // CreateEntity returns kNoEntity when world_ is null, so this check also guards the dereference
  // below.
  if (e == ecs::kNoEntity) return e;
  auto& click = world_->Get<EcsUiClickEvent>(e);
  click.widgetName = widgetName;
  click.sender = sender;
  click.position = position;
  click.button = button;
  return e;
}

ecs::Entity EcsUiEmitter::EmitCellClick(std::string_view widgetName, int index) {
  if (!enabled()) return ecs::kNoEntity;
  const ecs::Entity e = CreateEntity();
  if (e == ecs::kNoEntity) return e;
  auto& cell = world_->Get<EcsUiCellClick>(e);
  cell.id = index;
  cell.widgetName = widgetName;
  return e;
}

void InjectUi(ecs::Systems& systems, EcsUiEmitter* emitter) {
  // Without an emitter the pipeline is left untouched: no event type is registered and nothing is
  // injected.
  if (!emitter) return;
  emitter->SetWorld(&systems.GetWorld());
  emitter->RegisterOneFrames(systems);
  systems.Inject(emitter);
}

}  // namespace engine
