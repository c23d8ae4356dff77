#pragma once

namespace engine::ecs {

// An entity is an index into its world. Ids are reused after an entity is recycled, so
// keep a PackedEntity (id + generation) in any field that may outlive the entity.
using Entity = int;

// The id of no entity.
inline constexpr Entity kNoEntity = -1;

// An entity id together with the generation it had when packed. Once the entity is
// recycled its generation moves on and the handle no longer unpacks, even if the id
// has been handed out again. The default value is the handle of no entity.
struct PackedEntity {
  int id = -1;
  int gen = 0;
  bool operator==(const PackedEntity&) const = default;
};

}  // namespace engine::ecs
