/*
 * Turns the data of one level into a live scene: cameras, floors with their walls, bridges and
 * crown, runners, water, podium, markers, navigation mesh and canvas. A builder runs one step
 * after another, and each step leaves the pointers that later steps need in its fields, so the
 * order of the steps matters. Small helpers above the builder make the objects, solid boxes and
 * particle effects that the steps share. The last step copies the gathered pointers and the
 * level's settings into the scene data and adds the startup on the same object. The caller gets
 * back a struct of pointers into the finished scene.
 */
#include "content/LevelSceneBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "content/CanvasBuilder.h"
#include "content/ContentLooks.h"
#include "content/GroupPictures.h"
#include "content/HatLook.h"
#include "content/HatPictures.h"
#include "content/Layers.h"
#include "content/LevelGeometry.h"
#include "content/LevelNavMesh.h"
#include "content/StageAuthoring.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/Joystick.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/GameObject.h"
#include "frame/CanvasView.h"
#include "hats/HatPopup.h"
#include "frame/Config.h"
#include "frame/EcsStartup.h"
#include "frame/LevelStartup.h"
#include "frame/SceneData.h"
#include "hats/HatConfig.h"
#include "kestrum/RotateAnimation.h"
#include "match/PedestalView.h"
#include "opponents/CharacterEyeView.h"
#include "opponents/EnemyView.h"
#include "runners/BlockView.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "runners/MaterialLook.h"
#include "runners/RunnerPalette.h"
#include "runners/StageBackWall.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageTransitionPoint.h"
#include "runners/StageView.h"
#include "runners/WaterView.h"
#include "screens/Tutorial2View.h"

namespace Client {
namespace {

using namespace LevelUnits;
namespace Geo = LevelGeometry;
using engine::GameObject;
using engine::Transform;
using engine::PrimitiveType;

// Runner proportions: the body capsule floats a little above the feet so that stair risers
// of one block stop a runner without blocks, yet a runner that pays for a step glides on.
constexpr float kBodyRadius = 0.35f;
constexpr float kBodyHeight = 1.5f;
// The capsule spans 0.1 to 1.6 above the feet. The navigation agent's height is the sum of lift
// and height, 1.6, so changing either constant changes both shapes together.
constexpr float kBodyLift = 0.1f;
// The sphere is centred at 0.6 of this radius, so it reaches from 0.2 below the feet to 0.8 above
// them and takes in blocks lying on the floor.
constexpr float kPickUpRadius = 0.5f;
// Only opponents get this sphere. It meets another runner's pick-up sphere, so on level ground two
// runners come into contact at about 4.5 + 0.5 = 5 units apart.
constexpr float kSightRadius = 4.5f;
constexpr float kRunSpeed = 4.5f;  // root motion of the run animation, units per second
// Measured from the feet, as the nickname's height is: hats start 0.18 above the capsule's top at
// 1.6, and the label hangs 0.67 above that point.
constexpr float kHatHeight = 1.78f;
constexpr float kNicknameHeight = 2.45f;
// The podium of three with its name labels fills a square screen; narrower ones see as much.
constexpr float kPodiumKeepsWidthOfAspect = 1.0f;

// The bridge's blocks parent climbs one block per unit: pitched up by atan(0.3) and
// stretched along its z by sqrt(1 + 0.09), so that the block of step i (at its local
// z = i + 0.5) rises with the stair.
const float kBridgePitchDegrees = glm::degrees(std::atan(kBlockHeight / kBridgeStepDepth));
// Pitching alone would shorten the run to 0.958 of its length, leaving the tenth block (local z
// 9.5) about 0.4 short of its step. The 1 under the root stands for a step one unit deep, while
// the pitch divides by kBridgeStepDepth, so the two agree only while that depth is 1.
const float kBridgeStretch = std::sqrt(1 + kBlockHeight * kBlockHeight);

// A turn about the vertical axis in degrees: 0 leaves an object facing +z and 90 turns +z towards
// +x. Level data gives headings in this form, so every heading here goes through this function.
glm::quat Heading(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// The position and heading are relative to the parent. Callers that hold world figures must
// convert them first, or set the world pose themselves as BuildBlock and BuildRunner do.
GameObject* Create(const std::string& name, Transform* parent, const glm::vec3& localPosition = glm::vec3(0),
                   float localHeading = 0) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform()->SetLocalPosition(localPosition);
  if (localHeading != 0) o->transform()->SetLocalRotation(Heading(localHeading));
  return o;
}

engine::MaterialPtr Look(const MaterialAsset& asset) { return MaterialLook::Get(asset); }

// The alpha of the colour makes the surface see-through; the callers pass values from 0.35 to
// 0.55.
engine::MaterialPtr Glass(const char* name, const glm::vec4& color) { return ContentLooks::Material(name, color); }

// A solid box drawn and felt where it stands: collider and renderer on one scaled object.
GameObject* SolidBox(const std::string& name, Transform* parent, const glm::vec3& localCenter, const glm::vec3& size,
                     int layer, engine::MaterialPtr material) {
  // The collider is given no size of its own: the object's scale stretches both it and the drawn
  // box. Anything parented to this object would be stretched as well, so parts that need a plain
  // scale hang beside it. With a null material the box is felt but not drawn.
  GameObject* o = Create(name, parent, localCenter);
  o->transform()->SetLocalScale(size);
  o->SetLayer(layer);
  o->AddComponent<engine::BoxCollider>();
  if (material) o->AddComponent<engine::MeshRenderer>(PrimitiveType::Box, std::move(material));
  return o;
}

// A single puff: the steady rate is zero and the whole count leaves at time 0. Speeds spread from
// 60 percent of the given one up to all of it, so 4 gives 2.4 to 4. The 0.6 duration matches the
// longest particle life.
engine::ParticleSystem* Burst(const std::string& name, Transform* parent, const glm::vec3& localPosition,
                              const glm::vec4& color, int count, float speed) {
  GameObject* o = Create(name, parent, localPosition);
  auto* fx = o->AddComponent<engine::ParticleSystem>();
  fx->duration = 0.6f;
  fx->startLifetime = {0.35f, 0.6f};
  fx->startSpeed = {speed * 0.6f, speed};
  fx->startSize = {0.08f, 0.16f};
  fx->startColor = color;
  fx->gravityModifier = 0.4f;
  fx->rateOverTime = 0;
  fx->bursts = {{0, count}};
  fx->shapeAngle = 70;
  fx->shapeRadius = 0.3f;
  fx->alphaOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 0);
  return fx;
}

// White water thrown up where a runner goes under: big drops, high and wide, falling back.
engine::ParticleSystem* Splash(Transform* parent) {
  // Starts from Burst and overrides only what differs, so a change to Burst's colour fade or speed
  // spread shows here too: 7.5 gives drops of 4.5 to 7.5. The duration is raised along with the
  // lifetimes, to stay above the longest of 1.3.
  engine::ParticleSystem* fx = Burst("SplashFx", parent, glm::vec3(0), {0.95f, 0.98f, 1, 1}, 64, 7.5f);
  fx->duration = 1.4f;
  fx->startLifetime = {0.8f, 1.3f};
  fx->startSize = {0.22f, 0.45f};
  fx->gravityModifier = 1.0f;
  fx->shapeAngle = 35;
  fx->shapeRadius = 0.45f;
  return fx;
}

// The steady counterpart of Burst: it loops and emits at a rate instead of all at once. Particles
// live 1.0 to 1.4 seconds, so a rate of 14 keeps roughly 14 to 20 in the air and a rate of 40
// roughly 40 to 56.
engine::ParticleSystem* Stream(const std::string& name, Transform* parent, const glm::vec3& localPosition,
                               const glm::vec4& color, float rate) {
  GameObject* o = Create(name, parent, localPosition);
  auto* fx = o->AddComponent<engine::ParticleSystem>();
  fx->duration = 2;
  fx->looping = true;
  fx->startLifetime = {1.0f, 1.4f};
  fx->startSpeed = {1.2f, 2.0f};
  fx->startSize = {0.12f, 0.22f};
  fx->startColor = color;
  fx->rateOverTime = rate;
  fx->shapeAngle = 12;
  fx->shapeRadius = 0.5f;
  fx->alphaOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 0);
  return fx;
}

// Builds the objects of one level; each part has its own step, in the order the scene
// needs them (the runners' hats need the hat catalogue, the scene data needs everything).
class LevelBuilder {
 public:
  // Keeps references, not copies, so both arguments must outlive the builder.
  LevelBuilder(const LevelData& level, const LevelAssets& assets) : level_(level), assets_(assets) {}

  // Meant to run once per builder, since the stages are appended to the result. The player comes
  // before the canvas because the hat popup's preview is made from its mesh and hats, and before
  // the scene data because the follow camera targets it. BuildSceneData stays last: it copies the
  // fields as they are, so a step placed after it would leave its pointer null there.
  BuiltLevel Build() {
    Layers::ConfigureCollisionMatrix();
    BuildCameras();
    BuildStages();
    BuildPrefabs();
    player_ = BuildRunner("Player", nullptr, level_.player, true, level_.settings.playerBlockMaterial);
    BuildOpponents();
    BuildWater();
    BuildPodium();
    BuildMarkers();
    BuildNavMesh();
    if (assets_.levelGroups) GroupPictures::Register(*assets_.levelGroups);
    canvas_ = BuildLevelCanvas(assets_.hats);
    // The canvas view itself is taken as present; the popup, the player's renderer and its hats
    // parent are each tested, and without any one of them the popup simply gets no preview maker.
    if (canvas_.canvasView->hatPopup && player_->meshRenderer && player_->hatsParent)
      canvas_.canvasView->hatPopup->previewSprite =
          HatPictures::PreviewMaker(player_->meshRenderer->gameObject(), player_->hatsParent->gameObject());
    BuildSceneData();
    return built_;
  }

 private:
  float StageHeight(size_t i) const { return Geo::StageHeight(level_.stages[i]); }

  // Makes only the real camera with its brain. The virtual cameras wait until BuildSceneData,
  // because the follow camera needs the player, which does not exist yet at this point.
  void BuildCameras() {
    GameObject* main = Create("Main Camera", nullptr);
    main->tag = "MainCamera";
    main->AddComponent<engine::Camera>();
    main->AddComponent<engine::CameraBrain>();
    mainCamera_ = main->transform();
  }

  // Follows the player; the podium camera waits at priority 0 until the match is over.
  void BuildVirtualCameras() {
    GameObject* cameras = Create("Cameras", nullptr);
    GameObject* follow = Create("FollowCamera", cameras->transform());
    auto* followCam = follow->AddComponent<engine::VirtualCamera>();
    // Above the podium camera's 0, so the view starts on the player; whoever ends the match has to
    // reverse that order of priorities.
    followCam->priority = 10;
    followCam->follow = player_->transform();
    followCam->lookAt = player_->transform();
    followCam->followOffset = level_.cameras.followOffset;

    const PodiumData& podium = level_.podium;
    glm::vec3 position = level_.cameras.podiumPosition, lookAt = level_.cameras.podiumLookAt;
    // One flag covers both the position and the target. Without it the camera stands 7 units out
    // along the podium's heading and 3.5 above its foot, looking at a point 1.5 above the foot: 2
    // down over 7 along, a tilt of about 16 degrees.
    if (!level_.cameras.podiumGiven) {
      lookAt = podium.position + glm::vec3(0, 1.5f, 0);
      position = podium.position + Geo::HeadingDirection(podium.heading) * 7.0f + glm::vec3(0, 3.5f, 0);
    }
    GameObject* end = Create("PodiumCamera", cameras->transform(), position);
    // Aimed once, here; unlike the follow camera it has no target to track.
    end->transform()->LookAt(lookAt);
    podiumCamera_ = end->AddComponent<engine::VirtualCamera>();
    podiumCamera_->priority = 0;
    podiumCamera_->keepWidthOfAspect = kPodiumKeepsWidthOfAspect;
  }

  void BuildStages() {
    stagesParent_ = Create("Stages", nullptr)->transform();
    for (size_t i = 0; i < level_.stages.size(); ++i) BuildStage(i);
  }

  // The stage object stands at floor height over the stage's centre and is neither turned nor
  // scaled. That is why subtracting its origin is enough to turn a world position into a local one
  // for everything hung below it.
  void BuildStage(size_t i) {
    const StageData& data = level_.stages[i];
    const float h = StageHeight(i);
    const glm::vec3 origin{data.position.x, h, data.position.z};
    GameObject* stageObject = Create("Stage" + std::to_string(i), stagesParent_, origin);
    Transform* stage = stageObject->transform();
    auto* view = stageObject->AddComponent<StageView>();
    // Stages are built in index order, so entry i of this list belongs to stage i of the level.
    built_.stages.push_back(view);
    // Takes world x and z and a height above this floor. With the stage at (10, 3, 20), the point
    // (12, 21) at height 0.1 becomes (2, 0.1, 1): the floor's own height cancels out.
    auto local = [&](const glm::vec2& xz, float y = 0) { return glm::vec3(xz.x, h + y, xz.y) - origin; };

    const WorldBox slab = Geo::StageSlab(level_, static_cast<int>(i));
    SolidBox("Floor", stage, slab.center - origin, slab.size, Layers::kGround, Look(data.material));

    // Blocks are placed by world position, not through the lambda above. Each centre is raised by
    // half a block height, so that the block's underside rests on the floor.
    Transform* blocks = Create("Blocks", stage)->transform();
    for (const auto& block : Geo::ExpandBlocks(level_, static_cast<int>(i)))
      BuildBlock(blocks, OnStage(data, block.place.position) + glm::vec3(0, kBlockHeight * 0.5f, 0), block.place.yaw);

    if (data.backWall) {
      // A marker of progress that nothing bumps into: shown behind a runner who has just
      // arrived, a solid wall would push it back off the stage or shut it in below.
      GameObject* wall = BuildWall("BackWall", stage, local(data.backWall->position), *data.backWall, Layers::kDefault,
                                   Glass("BackWall", {1, 1, 1, 0.35f}), false);
      wall->AddComponent<StageBackWall>();
    }
    for (size_t w = 0; w < data.walls.size(); ++w)
      BuildWall("Wall" + std::to_string(w), stage, local(data.walls[w].position), data.walls[w], Layers::kWall,
                Glass("Rail", {0.92f, 0.95f, 1, 0.55f}));
    for (size_t b = 0; b < data.bridges.size(); ++b) BuildBridge(stage, b, data.bridges[b], local(data.bridges[b].position));
    for (size_t t = 0; t < data.transitionPoints.size(); ++t) BuildTransition(stage, i, t, origin);

    // A hint on the level lights every stage; otherwise only a stage with its own point gets the
    // effect. The place is the first one available of: the stage's own point, its first bridge,
    // the start of its first transition, the stage's centre. On stages without the effect this
    // method leaves the view's field alone.
    if (level_.climbingHint || data.directionFx) {
      glm::vec2 at{data.position.x, data.position.z};
      if (data.directionFx) at = *data.directionFx;
      else if (!data.bridges.empty()) at = data.bridges[0].position;
      else if (!data.transitionPoints.empty()) at = data.transitionPoints[0].start;
      view->playerDirectionFx = Stream("DirectionFx", stage, local(at, 0.1f), {1, 0.85f, 0.2f, 0.9f}, 14);
    }
    // Only the last stage holds the crown. It goes in before the authoring rules run, as do all
    // the other parts, since those rules read the finished hierarchy.
    if (i + 1 == level_.stages.size()) BuildCrown(stage, local(level_.crown));
    // The stage's blocks parent, back wall, bridges and height come from its hierarchy.
    ApplyStageAuthoringRules(*view);
  }

  static glm::vec3 OnStage(const StageData& stage, const glm::vec2& xz) { return Geo::OnStage(stage, xz); }

  // Takes a world centre and yaw, whatever the parent. The size sits in the collider and the mesh,
  // not in the object's scale as in SolidBox, so the block keeps a plain scale.
  GameObject* BuildBlock(Transform* parent, const glm::vec3& worldCenter, float yaw) {
    GameObject* block = GameObject::Create("Block", parent);
    block->transform()->SetPositionAndRotation(worldCenter, Heading(yaw));
    block->tag = "Box";
    block->SetLayer(Layers::kFreeBlock);
    block->AddComponent<BlockView>();
    auto* collider = block->AddComponent<engine::BoxCollider>();
    collider->SetSize({kBlockWidth, kBlockHeight, kBlockDepth});
    collider->SetTrigger(true);  // picked up through the runners' triggers, never bumped into
    auto* body = block->AddComponent<engine::Rigidbody>();
    // Kinematic, so gravity and contacts leave the block where it was put, and it moves only when
    // code moves it.
    body->SetKinematic(true);
    block->AddComponent<engine::MeshRenderer>(ContentLooks::BlockMesh(), Look(level_.settings.blockDefaultMaterial));
    return block;
  }

  // The position is the middle of the wall's foot, so the collider and the drawn shape are both
  // raised by half their height. The drawn shape is a scaled child, which keeps the wall object
  // itself unscaled. Without solid there is no collider at all.
  GameObject* BuildWall(const std::string& name, Transform* parent, const glm::vec3& foot, const WallData& wall,
                        int layer, engine::MaterialPtr material, bool solid = true) {
    GameObject* o = Create(name, parent, foot, wall.heading);
    o->SetLayer(layer);
    if (solid) {
      auto* collider = o->AddComponent<engine::BoxCollider>();
      collider->SetSize(wall.size);
      collider->SetCenter({0, wall.size.y * 0.5f, 0});
    }
    // Limits only what is drawn; the collider keeps the full height. A wall 2.5 high with a
    // visible height of 1 shows a box 1 high centred at 0.5, yet stops a runner up to 2.5. No
    // visible height shows all of it, a larger one is cut to the wall's own, and zero or less
    // draws nothing.
    const float seen = std::min(wall.visibleHeight.value_or(wall.size.y), wall.size.y);
    if (seen > 0) {
      GameObject* shape = Create("Look", o->transform(), {0, seen * 0.5f, 0});
      shape->transform()->SetLocalScale({wall.size.x, seen, wall.size.z});
      shape->AddComponent<engine::MeshRenderer>(PrimitiveType::Box, std::move(material))->castShadows = false;
    }
    return o;
  }

  // Builds a stair that climbs along its own +z from the foot, where data.length counts steps, not
  // units. The object itself carries the trigger; the treads, the parent for placed blocks and the
  // player's wall hang below it.
  View::StageBlockBridge* BuildBridge(Transform* stage, size_t index, const BridgeData& data, const glm::vec3& foot) {
    GameObject* o = Create("Bridge" + std::to_string(index), stage, foot, data.heading);
    o->SetLayer(Layers::kBridgeTrigger);
    auto* bridge = o->AddComponent<View::StageBlockBridge>();
    bridge->length = data.length;

    // With blocks 0.3 high and steps one unit deep, 10 steps rise 3 over a run of 10. The trigger
    // is then 5.5 high and centred at (0, 2.75, 5): it starts at the foot, covers the whole run
    // and ends 2.5 above the top tread, so a runner stays inside it all the way up.
    const float rise = kBlockHeight * data.length;
    const float length = kBridgeStepDepth * data.length;
    auto* trigger = o->AddComponent<engine::BoxCollider>();
    trigger->SetTrigger(true);
    trigger->SetSize({data.width, rise + 2.5f, length});
    trigger->SetCenter({0, (rise + 2.5f) * 0.5f, length * 0.5f});

    const auto stepLook = ContentLooks::Material("Step", {0.96f, 0.84f, 0.55f, 1});
    for (int s = 0; s < data.length; ++s) {
      // Each step is a box from the level of the foot up to its tread, not a thin plate, so there
      // is no gap underneath: step 0 is 0.3 high and step 4 is 1.5, each centred at half its
      // height.
      const float tread = kBlockHeight * (s + 1);
      const Geo::StepSpan span = Geo::BridgeStepSpan(s, data.length);
      SolidBox("Step" + std::to_string(s), o->transform(), {0, tread * 0.5f, (span.from + span.to) * 0.5f},
               {data.width, tread, span.to - span.from}, Layers::kGround, stepLook);
    }
    // Placed blocks sit on the middle of their tread, half a block above it.
    GameObject* blocks = Create("Blocks", o->transform(), {0, kBlockHeight, -0.5f * kBridgeStepDepth});
    // A negative pitch lifts the +z end. Traced for step 2, local z 2.5: the stretched and pitched
    // offset is 2.5 along and 0.75 up, and adding the parent's own (0.3 up, 0.5 back) gives z 2
    // and y 1.05. The tread is at 0.9, so the block's centre is half a block, 0.15, above it. The
    // offset, pitch and stretch only work together.
    blocks->transform()->SetLocalEulerAngles({-kBridgePitchDegrees, 0, 0});
    blocks->transform()->SetLocalScale({1, 1, kBridgeStretch});
    bridge->blocksParent = blocks->transform();

    // An unscaled holder around the scaled box: the bridge is handed the holder, and switching it
    // off hides the box and disables its collider in one go.
    GameObject* wall = Create("PlayerWall", o->transform());
    // Standing at the level of the foot, the wall still tops the last tread by 3 units, well over
    // a runner's 1.6.
    const float wallHeight = rise + 3;
    GameObject* wallShape = SolidBox("Look", wall->transform(), {0, wallHeight * 0.5f, 0}, {data.width, wallHeight, 0.12f},
                                     Layers::kWall, Glass("PlayerWall", {1, 0.3f, 0.25f, 0.45f}));
    wallShape->GetComponent<engine::MeshRenderer>()->castShadows = false;
    wall->SetActive(false);  // shown only in front of a runner that cannot pay
    bridge->playerWall = wall->transform();
    return bridge;
  }

  // Links a point on this stage to one on the next, so a stage with transition points must not be
  // the last: the next stage is read without a check. The end is stored as an offset from the
  // start, which holds because neither the stage nor the climb object is turned.
  void BuildTransition(Transform* stage, size_t stageIndex, size_t index, const glm::vec3& origin) {
    const TransitionData& data = level_.stages[stageIndex].transitionPoints[index];
    const glm::vec3 start = OnStage(level_.stages[stageIndex], data.start);
    const glm::vec3 end = OnStage(level_.stages[stageIndex + 1], data.end);
    GameObject* o = Create("Climb" + std::to_string(index), stage, start - origin);
    auto* point = o->AddComponent<StageTransitionPoint>();
    point->startPoint = Create("Start", o->transform())->transform();
    point->endPoint = Create("End", o->transform(), end - start)->transform();
    point->startDistance = data.startDistance;
    point->stopDistance = data.stopDistance;
  }

  void BuildCrown(Transform* stage, const glm::vec3& at) {
    GameObject* crown = Create("Crown", stage, at);
    crown->tag = "Crown";
    crown->SetLayer(Layers::kCrown);
    // The sphere reaches from 0.1 to 1.7 above the floor, about the height range of a runner's
    // capsule. It sits on the crown object, while the rotation and the scale of 2.2 are on the
    // model below, so neither affects the trigger.
    auto* trigger = crown->AddComponent<engine::SphereCollider>();
    trigger->SetTrigger(true);
    trigger->SetRadius(0.8f);
    trigger->SetCenter({0, 0.9f, 0});
    GameObject* model = Create("Model", crown->transform(), {0, 0.9f, 0});
    model->transform()->SetLocalScale(glm::vec3(2.2f));
    model->AddComponent<Kestrum::Animations::RotateAnimation>()->speed = {0, 90, 0};
    HatLook look;
    look.shape = HatLook::Shape::Crown;
    look.main = {0.98f, 0.78f, 0.1f, 1};
    look.accent = {0.9f, 0.2f, 0.25f, 1};
    // Switched on explicitly here. The hats BuildRunner makes with the same call are left in
    // whatever state it returns them.
    ContentLooks::BuildHat(look, "Crown", model->transform())->SetActive(true);
  }

  // The template of respawned blocks waits under an inactive parent: the copies are active.
  void BuildPrefabs() {
    GameObject* prefabs = Create("Prefabs", nullptr);
    prefabs->SetActive(false);
    // Uses the same function as the level's own blocks, so respawned copies match them in tag,
    // layer, collider and default material.
    blockPrefab_ = BuildBlock(prefabs->transform(), glm::vec3(0), 0)->transform();
    blockPrefab_->gameObject()->name = "BlockPrefab";
  }

  // A runner's body: the root carries the view, its body collider and rigid body, the
  // animator and the root-motion mover; the parts hang below it.
  CharacterView* BuildRunner(const std::string& name, Transform* parent, const RunnerStart& start, bool isPlayer,
                             const MaterialAsset& colour) {
    // Every runner starts on stage 0, whose entry is read without a check: the level must have at
    // least one stage. The start position is only x and z, and the height comes from the stage.
    const glm::vec3 at = OnStage(level_.stages[0], start.position);
    GameObject* root = GameObject::Create(name, parent);
    root->transform()->SetPositionAndRotation(at, Heading(start.heading));
    root->SetLayer(isPlayer ? Layers::kPlayer : Layers::kEnemy);
    auto* view = root->AddComponent<CharacterView>();

    auto* body = root->AddComponent<engine::CapsuleCollider>();
    body->SetRadius(kBodyRadius);
    body->SetHeight(kBodyHeight);
    body->SetCenter({0, kBodyLift + kBodyHeight * 0.5f, 0});
    // With the Minimum rule the lower friction of the two surfaces counts, so the body's zero wins
    // over a wall's own value. The runner then slides along a wall it is pushed against instead of
    // sticking to it.
    engine::PhysicMaterial slippery;
    slippery.dynamicFriction = slippery.staticFriction = 0;
    slippery.frictionCombine = engine::PhysicMaterialCombine::Minimum;
    body->SetMaterial(slippery);
    auto* rb = root->AddComponent<engine::Rigidbody>();
    if (isPlayer) {
      // Walls and ledges stop the player's body; its height is set by the stack only.
      rb->SetUseGravity(false);
      rb->SetConstraints(engine::kFreezeRotation | engine::kFreezePositionY);
    } else {
      rb->SetKinematic(true);  // opponents follow their navigation agents
    }
    view->rb = rb;

    auto* animator = root->AddComponent<engine::Animator>(engine::AnimatorController::Runner(kRunSpeed));
    // The animator must not move the body itself, since the mover below is there for that. The
    // player's mover works through the rigid body; an opponent's is set to None, because its
    // navigation agent already moves it and a second source would add to the motion.
    animator->applyRootMotion = false;
    view->animator = animator;
    auto* mover = root->AddComponent<CharacterAnimatorMove>();
    mover->animator = animator;
    mover->rootTransform = root->transform();
    mover->rb = rb;
    mover->speedMultiplier = start.speedMultiplier;
    mover->moveType = isPlayer ? CharacterAnimatorMove::MoveType::Rigidbody : CharacterAnimatorMove::MoveType::None;
    view->animatorMove = mover;
    // Follows how each body is driven: the player's height changes go through its rigid body, the
    // kinematic opponents' through the transform.
    view->moveUpType = isPlayer ? CharacterView::MoveUpType::Rigidbody : CharacterView::MoveUpType::Transform;
    // The colour as it was passed in. Only the body's material below goes through the player's
    // palette, so the two can differ.
    view->colorBlockMaterial = colour;

    if (!isPlayer) {
      auto* agent = root->AddComponent<engine::NavAgent>();
      // Falls back to a speed of 3 when no config is given. The radius and height set next repeat
      // the body capsule's, so that the agent keeps the distance from obstacles that the body
      // needs.
      agent->speed = assets_.config ? assets_.config->enemyDefaultSpeed : 3;
      agent->radius = kBodyRadius;
      agent->height = kBodyLift + kBodyHeight;
      view->navAgent = agent;
      mover->navAgent = agent;
    }

    GameObject* model = Create("Model", root->transform());
    auto* renderer = model->AddComponent<engine::MeshRenderer>(ContentLooks::RunnerMesh());
    // The player's body takes the colour-blind palette's colour when the player chose it
    // (opponents get theirs when they are spawned).
    const MaterialAsset bodyColour = isPlayer ? RunnerPalette::PlayerLook(colour) : colour;
    // One material for each part of the mesh, in the order skin, body, eyes. The runner's colour
    // is the second, at index 1, so this order has to change together with the mesh.
    renderer->sharedMaterials = {ContentLooks::Material("Skin", {1, 0.86f, 0.72f, 1}), Look(bodyColour),
                                 ContentLooks::Material("Eyes", {0.08f, 0.08f, 0.1f, 1})};
    view->meshRenderer = renderer;

    view->boxParent = Create("Boxes", root->transform())->transform();

    // A child with its own tag and layer, so that the pick-up sphere can follow other collision
    // rules than the body. The view and this component point at each other.
    GameObject* pickUp = Create("PickUp", root->transform());
    pickUp->tag = "PickUp";
    pickUp->SetLayer(Layers::kPickUp);
    auto* pickUpTrigger = pickUp->AddComponent<engine::SphereCollider>();
    pickUpTrigger->SetTrigger(true);
    pickUpTrigger->SetRadius(kPickUpRadius);
    pickUpTrigger->SetCenter({0, kPickUpRadius * 0.6f, 0});
    pickUp->AddComponent<CharacterPickUpView>()->characterView = view;
    view->pickUpTransform = pickUp->transform();
    if (!isPlayer) {
      // The sight rides on the pick-up point, at ground level, where the other runners'
      // pick-up triggers are.
      GameObject* eye = Create("Eye", pickUp->transform());
      eye->SetLayer(Layers::kSight);
      auto* sight = eye->AddComponent<engine::SphereCollider>();
      sight->SetTrigger(true);
      sight->SetRadius(kSightRadius);
      eye->AddComponent<CharacterEyeView>()->characterView = view;
    }

    GameObject* nickname = Create("Nickname", root->transform(), {0, kNicknameHeight, 0});
    auto* label = nickname->AddComponent<engine::TextLabel>(isPlayer ? "You" : "");
    label->fontSize = 0.45f;
    label->faceCamera = true;  // parallel to the screen: upright whatever the body or the camera does
    view->nicknameTransform = nickname->transform();
    view->nicknameLabel = label;

    view->hatsParent = Create("Hats", root->transform(), {0, kHatHeight, 0})->transform();
    if (assets_.hats)
      for (size_t h = 0; h < assets_.hats->hats.size(); ++h) {
        // A look that cannot be parsed gives a default hat instead of being skipped, so hat h
        // under this parent still matches entry h of the catalogue. Opponents get the whole
        // catalogue as well as the player.
        const auto look = ParseHatLook(assets_.hats->hats[h].look);
        ContentLooks::BuildHat(look.value_or(HatLook{}), "Hat" + std::to_string(h), view->hatsParent);
      }

    view->collisionFx = Burst("CollisionFx", root->transform(), glm::vec3(0), {1, 1, 1, 1}, 16, 4);
    view->addBlockFx = Burst("AddBlockFx", root->transform(), glm::vec3(0), {1, 0.95f, 0.5f, 1}, 8, 2);
    view->splashFx = Splash(root->transform());
    return view;
  }

  void BuildOpponents() {
    // Made even when the level has no opponents, so the scene data always gets a parent for them.
    enemiesParent_ = Create("Enemies", nullptr)->transform();
    for (size_t k = 0; k < level_.opponents.size(); ++k) {
      const OpponentData& data = level_.opponents[k];
      // The body colour is the Config's, chosen by id when the opponent is spawned.
      MaterialAsset colour{"Enemy", {0.7f, 0.7f, 0.7f, 1}};
      // Colours are dealt out in turn and wrap around: with 3 materials, opponent 4 takes index 1.
      // The test for an empty list also keeps the remainder from dividing by zero; without a
      // config or materials the grey stays.
      if (assets_.config && !assets_.config->enemies.materials.empty())
        colour = assets_.config->enemies.materials[k % assets_.config->enemies.materials.size()];
      CharacterView* view = BuildRunner("Enemy" + std::to_string(k), enemiesParent_, data.start, false, colour);
      auto* enemy = view->gameObject()->AddComponent<EnemyView>();
      enemy->enemyType = data.enemyType;
      enemy->shouldSwitchTypeWithPeriod = data.shouldSwitchTypeWithPeriod;
      enemy->switchTypePeriod = data.switchTypePeriod;
      enemy->isRandomized = data.isRandomized;
      view->gameObject()->SetActive(false);  // brought in by the lobby
    }
  }

  // Puts the water under the middle of the rectangle that encloses all floors, and hands it the
  // rise settings, the stages' positions in index order and the boxes to draw foam around.
  void BuildWater() {
    glm::vec2 lo{0}, hi{0};
    for (size_t i = 0; i < level_.stages.size(); ++i) {
      const StageData& s = level_.stages[i];
      const glm::vec2 c{s.position.x, s.position.z}, half = s.size * 0.5f;
      // The first stage replaces the starting zeros instead of being compared with them; otherwise
      // the world's origin would count as part of the level and pull the water off centre.
      lo = i == 0 ? c - half : glm::min(lo, c - half);
      hi = i == 0 ? c + half : glm::max(hi, c + half);
    }
    const glm::vec2 centre = (lo + hi) * 0.5f;
    GameObject* water = Create("Water", nullptr, {centre.x, level_.water.height, centre.y});
    auto* view = water->AddComponent<WaterView>();
    const WaterData& data = level_.water;
    view->rise.delay = data.delay;
    view->rise.speed = data.speed;
    // Without a maximum in the level, the view keeps its own default.
    if (data.maxHeight) view->rise.maxHeight = *data.maxHeight;
    for (const WaterData::Key& k : data.schedule) view->rise.keys.push_back({k.time, k.height});  // both count from the race start
    for (const StageData& s : level_.stages) view->stagePositions.push_back(Geo::OnStage(s, {s.position.x, s.position.z}));
    auto* surface = water->AddComponent<engine::WaterSurface>();
    // The extra 80 leaves 40 beyond the floors on each side. A single floor of 10 by 20 gets water
    // of 90 by 100.
    surface->size = hi - lo + glm::vec2(80);
    // Foam rings the floors where the water meets them.
    for (size_t i = 0; i < level_.stages.size(); ++i) {
      const WorldBox slab = Geo::StageSlab(level_, static_cast<int>(i));
      // Lowest and highest corner in world coordinates. Unlike in BuildStage, the stage's origin
      // is not subtracted, since the surface belongs to no stage.
      surface->foamBoxes.push_back({slab.center - slab.size * 0.5f, slab.center + slab.size * 0.5f});
    }
    waterView_ = view;
  }

  // The places arrive in world coordinates but hang below a turned podium, so each offset is
  // turned back by the podium's heading and each heading is reduced by it.
  void BuildPodium() {
    const PodiumData& data = level_.podium;
    GameObject* podium = Create("Podium", nullptr, data.position, data.heading);
    auto* view = podium->AddComponent<PedestalView>();
    const glm::quat toLocal = glm::inverse(Heading(data.heading));
    const auto gold = ContentLooks::Material("PodiumTop", {0.98f, 0.82f, 0.3f, 1});
    const auto base = ContentLooks::Material("Podium", {0.95f, 0.95f, 0.98f, 1});
    for (size_t k = 0; k < data.points.size(); ++k) {
      const PodiumPoint& p = data.points[k];
      // For example, with the podium at heading 90, a place 2 units away along world +x becomes
      // (0, 0, 2), and a runner heading 90 there gets a local heading of 0.
      const glm::vec3 local = toLocal * (p.position - data.position);
      GameObject* place = Create("Place" + std::to_string(k), podium->transform(), local, p.heading - data.heading);
      view->characterPoints.push_back(place->transform());
      // A block under each place, from the podium's foot to where the runner stands.
      const float height = std::max(local.y, 0.2f);
      // The box's top is kept at the runner's feet and its height grows downwards: a place 1.2 up
      // gets a box from 0 to 1.2. A place at or below the foot gets the minimum of 0.2, so at
      // height 0 it reaches from -0.2 to 0 instead of vanishing. The first place in the list is
      // the gold one.
      ContentLooks::AddShape(podium->transform(), "Step" + std::to_string(k), PrimitiveType::Box,
                             {local.x, local.y - height * 0.5f, local.z}, {1.4f, height, 1.4f}, k == 0 ? gold : base);
    }
    if (data.fx) view->fx = Stream("Confetti", podium->transform(), {0, 4, 0}, {1, 0.6f, 0.9f, 1}, 40);
    podium->SetActive(false);  // shown when the match is over
    pedestal_ = view;
  }

  void BuildMarkers() {
    // Optional: without an arrow in the level the field stays null, and the scene data receives
    // that null. The same goes for the tutorial view when the level has no climbing hint.
    if (level_.arrow) {
      GameObject* arrow = Create("LevelArrow", nullptr, level_.arrow->position, level_.arrow->heading);
      auto* r = arrow->AddComponent<engine::MeshRenderer>(ContentLooks::ArrowMesh(),
                                                          ContentLooks::Material("Arrow", {1, 0.85f, 0.15f, 1}));
      r->material().emission = glm::vec3(0.3f, 0.25f, 0);
      arrow_ = arrow;
    }
    spawnBlockFx_ = Burst("SpawnBlockFx", nullptr, glm::vec3(0), {0.8f, 1, 1, 1}, 10, 2.5f);
    if (level_.climbingHint) tutorial2_ = Create("Tutorial2", nullptr)->AddComponent<Tutorial2View>();
  }

  void BuildNavMesh() {
    GameObject* nav = Create("NavMesh", nullptr);
    // The mesh is computed from the level's data, not from the objects built above, so a change to
    // floors, walls or stairs in this builder has to be matched in LevelNavMeshSource. A failed
    // build is only logged: the rest of the scene is still made and the result still points at
    // this surface.
    built_.navMesh = nav->AddComponent<engine::NavMeshSurface>();
    if (!built_.navMesh->Build(LevelNavMeshSource(level_), LevelNavMeshSettings()))
      engine::Log::Error("Level| {}: the navmesh could not be built; opponents will stand still", level_.name);
  }

  void BuildSceneData() {
    // Comes first because the podium camera it creates is copied into the scene data below.
    BuildVirtualCameras();
    GameObject* holder = Create("SceneData", nullptr);
    auto* data = holder->AddComponent<SceneData>();
    data->cameraTransform = mainCamera_;
    data->joystick = &engine::Joystick::Main();
    data->playerView = player_;
    data->enemiesParent = enemiesParent_;
    data->waterView = waterView_;
    data->stagesParent = stagesParent_;
    data->coinMoverView = canvas_.coinMoverView;
    data->pedestalView = pedestal_;
    data->levelArrow = arrow_;
    data->tutorial2View = tutorial2_;
    data->spawnBlockFx = spawnBlockFx_;
    data->hatConfig = assets_.hats;
    data->levelGroupConfig = assets_.levelGroups;
    data->gameOverCamera = podiumCamera_;
    const LevelSettingsData& s = level_.settings;
    data->blockDelType = s.blockDelType;
    data->blockRespawnPeriod = s.blockRespawnPeriod;
    // A mask of layers, not a layer index like the other constants of Layers used in this builder.
    data->groundLayer = Layers::kGroundMask;
    data->blockPrefab = blockPrefab_;
    data->blockDefaultMaterial = s.blockDefaultMaterial;
    data->characterSideDelBlock = s.characterSideDelBlock;
    data->characterCollisionDelBlockType = s.characterCollisionDelBlockType;
    data->characterCollisionDelBlockConfig = s.characterCollisionDelBlockConfig;
    data->enemyFindBlockType = s.enemyFindBlockType;
    data->enemyAiType = s.enemyAiType;

    built_.sceneData = data;
    built_.canvasView = canvas_.canvasView;
    built_.emitter = canvas_.emitter;
    // Added last, on the object that holds the scene data, once every field above has been filled
    // in, so the startup is never handed a half-filled one.
    built_.startup = AddLevelStartup(holder, data, canvas_.canvasView, assets_.config, canvas_.emitter);
  }

  const LevelData& level_;
  const LevelAssets& assets_;
  // Filled bit by bit: the stages while they are built, the navigation surface in its own step and
  // the rest in BuildSceneData. It is complete only when Build returns.
  BuiltLevel built_;
  LevelCanvas canvas_;
  Transform* mainCamera_ = nullptr;
  Transform* stagesParent_ = nullptr;
  Transform* enemiesParent_ = nullptr;
  Transform* blockPrefab_ = nullptr;
  CharacterView* player_ = nullptr;
  WaterView* waterView_ = nullptr;
  PedestalView* pedestal_ = nullptr;
  // May stay null after Build, as may tutorial2_: both depend on optional parts of the level.
  GameObject* arrow_ = nullptr;
  engine::ParticleSystem* spawnBlockFx_ = nullptr;
  Tutorial2View* tutorial2_ = nullptr;
  engine::VirtualCamera* podiumCamera_ = nullptr;
};

}  // namespace

// The builder is a temporary that lasts for this one call; the objects it made stay in the scene,
// and the returned struct points to them.
BuiltLevel BuildLevelScene(const LevelData& level, const LevelAssets& assets) {
  return LevelBuilder(level, assets).Build();
}

}  // namespace Client
