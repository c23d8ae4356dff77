#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "content/HatLook.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace Client {

// The shapes and colours the level builder gives its objects, made from the renderer's
// primitive meshes.
namespace ContentLooks {

// One shared material per name and colour (objects of one look share it).
engine::MaterialPtr Material(const std::string& name, const glm::vec4& color);

// A runner's body: slot 0 the face and hands, slot 1 the body colour (which opponents get
// from the Config), slot 2 the eyes. Its feet are at the origin, its face looks along +z.
std::shared_ptr<const engine::Mesh> RunnerMesh();
// A free block: 0.8 x 0.3 x 0.5 with rounded edges, centred on the origin.
std::shared_ptr<const engine::Mesh> BlockMesh();
// An arrow lying flat, pointing along +z.
std::shared_ptr<const engine::Mesh> ArrowMesh();

// A child of `parent` drawing `type` scaled to `size` at `localPosition`.
engine::MeshRenderer* AddShape(engine::Transform* parent, const std::string& name, engine::PrimitiveType type,
                               const glm::vec3& localPosition, const glm::vec3& size, engine::MaterialPtr material,
                               const glm::vec3& localEulerDegrees = glm::vec3(0));

// A hat model under `parent` (its origin on top of the head), inactive.
engine::GameObject* BuildHat(const HatLook& look, const std::string& name, engine::Transform* parent);

}  // namespace ContentLooks
}  // namespace Client
