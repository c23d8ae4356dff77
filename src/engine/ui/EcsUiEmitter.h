#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ecs/Entity.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;
namespace ecs {
class World;
class Systems;
}  // namespace ecs

// Turns taps on a canvas into entities of the level world: a tapped button becomes a new
// entity with an EcsUiClickEvent, a tapped cell one with an EcsUiCellClick. Put it on the
// canvas object; buttons and cells find it on themselves or above. Without a world (before
// the level world exists, after it is gone) taps reach no world and are dropped.
class EcsUiEmitter : public Cloneable<EcsUiEmitter> {
 public:
  // The world that receives the events; null detaches the emitter (do it before the world goes).
  void SetWorld(ecs::World* world) { world_ = world; }
  ecs::World* world() const { return world_; }
  // Registers the emitter's own event types to be stripped after every system of `systems`,
  // also those added later (called when the emitter is injected, see InjectUi).
  void RegisterOneFrames(ecs::Systems& systems);

  // A new entity in the world, for a UI event; kNoEntity without a world.
  ecs::Entity CreateEntity();
  // A new entity with an EcsUiClickEvent; kNoEntity when no world (or the emitter is disabled).
  ecs::Entity EmitClick(std::string_view widgetName, GameObject* sender, glm::vec2 position, int button);
  // A new entity with an EcsUiCellClick; kNoEntity when no world (or the emitter is disabled).
  ecs::Entity EmitCellClick(std::string_view widgetName, int index);

 private:
  ecs::World* world_ = nullptr;
};

// Hooks `emitter` into a level pipeline: its events go to the pipeline's world, its event types
// are stripped at the pipeline's very end, and the emitter is injected into the systems.
void InjectUi(ecs::Systems& systems, EcsUiEmitter* emitter);

}  // namespace engine
