#include "engine/physics/BulletWorld.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine::physics_internal {
namespace {

bool IsTriggerObject(const btCollisionObject* o) { return (o->getUserIndex2() & kTrigger) != 0; }

bool ShapesMayMeet(const LayerMatrix& matrix, const btCollisionShape* a, const btCollisionShape* b) {
  const Collider* ca = ColliderOfShape(a);
  const Collider* cb = ColliderOfShape(b);
  if (!ca || !cb) return true;  // a compound or placeholder: its children are checked one by one
  return (matrix[LayerOf(ca)] >> LayerOf(cb)) & 1u;
}

// Children of compound bodies on layers that do not meet are skipped one by one.
bool ChildShapesMeet(const btCollisionShape* a, const btCollisionShape* b) {
  return ShapesMayMeet(PhysicsWorld::Get().layerMatrix(), a, b);
}

// Broadphase: pairs that can never matter are not even created.
struct PairFilter : btOverlapFilterCallback {
  explicit PairFilter(const LayerMatrix* m) : matrix(m) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    return PairWanted(static_cast<const btCollisionObject*>(p0->m_clientObject),
                      static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
  const LayerMatrix* matrix;
};

// Bullet multiplies the two materials; this applies each material's combine mode instead.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  const Collider* c0 = ColliderOfShape(w0->getCollisionShape());
  const Collider* c1 = ColliderOfShape(w1->getCollisionShape());
  const PhysicMaterial m0 = c0 ? c0->material() : PhysicMaterial{};
  const PhysicMaterial m1 = c1 ? c1->material() : PhysicMaterial{};
  cp.m_combinedFriction = PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction,
                                                  m1.frictionCombine);
  cp.m_combinedRestitution =
      PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
  return true;
}

}  // namespace

bool LayersMeet(const LayerMatrix& matrix, const btCollisionObject* a, const btCollisionObject* b) {
  const std::uint32_t bitsA = LayerBitsOf(a);
  const std::uint32_t bitsB = LayerBitsOf(b);
  std::uint32_t reach = 0;  // the layers that a's layers meet
  for (std::uint32_t bits = bitsA; bits; bits &= bits - 1) reach |= matrix[__builtin_ctz(bits)];
  return (reach & bitsB) != 0;
}

BroadphaseFilter FilterOf(const LayerMatrix& matrix, const btCollisionObject* object) {
  const std::uint32_t bits = LayerBitsOf(object);
  std::uint32_t reach = 0;
  for (std::uint32_t b = bits; b; b &= b - 1) reach |= matrix[__builtin_ctz(b)];
  return {static_cast<int>(bits), static_cast<int>(reach)};
}

bool PairWanted(const btCollisionObject* a, const btCollisionObject* b) {
  const int fa = a->getUserIndex2();
  const int fb = b->getUserIndex2();
  if ((fa | fb) & (kDead | kNoContacts)) return false;
  const int bodyA = a->getUserIndex3();
  if (bodyA != 0 && bodyA == b->getUserIndex3()) return false;
  // A trigger pair needs a body on one side and someone who hears its events.
  if ((fa | fb) & kTrigger) return ((fa | fb) & kHasBody) && ((fa | fb) & kListens);
  return ((fa | fb) & kDynamic) != 0;
}

namespace {

// Where a trigger pair's objects were when it was last tested: their update revisions (Bullet
// counts every change of pose or shape), kept in the pair's spare field. 0 means never tested.
static_assert(sizeof(void*) >= sizeof(std::uint64_t), "the pair's spare field holds two revisions");

std::uint64_t PosesOf(const btCollisionObject* a, const btCollisionObject* b) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a->getUpdateRevisionInternal())) << 32) |
         static_cast<std::uint32_t>(b->getUpdateRevisionInternal()) | 1u << 31;
}

bool MayMoveUnseen(const btCollisionObject* o) {
  // Bullet integrates active bodies without counting a revision; compound children move
  // inside their shape.
  return o->isActive() || o->getCollisionShape()->isCompound();
}

}  // namespace

// A trigger pair whose two sides have not moved since it was last tested keeps its contacts:
// resting blocks, floors and runners standing still are not tested again step after step.
void FilteringDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                       const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!((a->getUserIndex2() | b->getUserIndex2()) & kTrigger)) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  const bool moving = MayMoveUnseen(a) || MayMoveUnseen(b);
  const std::uint64_t poses = moving ? 0 : PosesOf(a, b);
  if (!moving && pair.m_algorithm && reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1) == poses) return;
  ++static_cast<FilteringDispatcher&>(dispatcher).triggerTests;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  pair.m_internalInfo1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(poses));
}

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!PairWanted(a, b) || !LayersMeet(*matrix_, a, b)) return false;
  if (IsTriggerObject(a) || IsTriggerObject(b)) return true;  // even when both sleep
  return btCollisionDispatcher::needsCollision(a, b);
}

bool FilteringDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
  // Also guards against manifolds left over from before a layer change.
  return btCollisionDispatcher::needsResponse(a, b) && PairWanted(a, b) && LayersMeet(*matrix_, a, b);
}

namespace {

// Never destroyed: a world may be torn down while static objects go at exit. Manifolds and
// pair algorithms go back to the pools as a world's pairs are removed, so a rebuilt world
// finds them free; two worlds alive at once (during a rebuild) share them, and past a full
// pool Bullet takes memory from the heap.
btDefaultCollisionConfiguration& SharedCollisionConfiguration() {
  static auto* config = new btDefaultCollisionConfiguration();
  return *config;
}

}  // namespace

BulletWorld::BulletWorld(const LayerMatrix* matrix) : config(&SharedCollisionConfiguration()) {
  dispatcher = std::make_unique<FilteringDispatcher>(config, matrix);
  dispatcher->setNearCallback(FilteringDispatcher::NearCallback);
  sphereBoxTest = std::make_unique<TriggerSphereBoxAlgorithm::CreateFunc>(
      config->getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
  boxSphereTest = std::make_unique<TriggerSphereBoxAlgorithm::CreateFunc>(
      config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE));
  dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBoxTest.get());
  dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphereTest.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Moving proxies get fattened along their motion by a quarter of their size, so that a
  // runner's pick-up trigger looks for new pairs every few steps instead of every step.
  broadphase->setVelocityPrediction(0.25f);
  // Bullet re-balances 1% of the fixed tree's leaves every step after anything settled into
  // it: with tens of thousands of resting blocks that is the largest part of a step, for a
  // tree that is only walked to find the pairs of the few things that move. One pass a step
  // keeps it tidy; inserts already place each leaf beside its nearest neighbour.
  broadphase->m_fupdates = 0;
  pairFilter = std::make_unique<PairFilter>(matrix);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config);
  // Bullet moves only awake bodies; everything else is updated when game code moves it.
  world->setForceUpdateAllAabbs(false);
  gContactAddedCallback = CombineMaterials;
  gCompoundChildShapePairCallback = ChildShapesMeet;
  gCompoundCompoundChildShapePairCallback = ChildShapesMeet;
}

namespace {

// Islands are made of the dynamic bodies; the union-find's elements are numbered in the order
// of the object array. Static colliders keep island tag -1 and companion -2 from when they
// were added (PhysicsWorld::AddOwnObject), as Bullet's own pass would set them each step.
class BodyIslandManager : public btSimulationIslandManager {
 public:
  explicit BodyIslandManager(DynamicsWorld* world) : world_(world) {}

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    const btAlignedObjectArray<btCollisionObject*>& bodies = world_->BodiesInArrayOrder(true);
    int index = 0;
    for (int i = 0; i < bodies.size(); ++i) {
      btCollisionObject* o = bodies[i];
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
    const btAlignedObjectArray<btCollisionObject*>& bodies = world_->BodiesInArrayOrder(false);
    int index = 0;
    for (int i = 0; i < bodies.size(); ++i) {
      btCollisionObject* o = bodies[i];
      if (!o->isStaticOrKinematicObject()) {
        o->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();  // where buildIslands finds it
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

 private:
  DynamicsWorld* world_;
};

}  // namespace

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // The world owns its island manager and frees it through the virtual destructor.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  m_islandManager = new (btAlignedAlloc(sizeof(BodyIslandManager), 16)) BodyIslandManager(this);
}

const btAlignedObjectArray<btCollisionObject*>& DynamicsWorld::BodiesInArrayOrder(bool refresh) {
  if (!refresh) return ordered_;
  ordered_.resize(0);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) ordered_.push_back(m_nonStaticRigidBodies[i]);
  if (ordered_.size() == 0) return ordered_;  // an empty array has no first element to point at
  std::sort(&ordered_[0], &ordered_[0] + ordered_.size(),
            [](const btCollisionObject* a, const btCollisionObject* b) {
              return a->getWorldArrayIndex() < b->getWorldArrayIndex();
            });
  return ordered_;
}

void DynamicsWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // Only bodies are ever active: colliders of their own are added asleep and never woken.
  const btAlignedObjectArray<btCollisionObject*>& bodies = BodiesInArrayOrder(true);
  for (int i = 0; i < bodies.size(); ++i)
    if (bodies[i]->isActive()) updateSingleAabb(bodies[i]);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
  }
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  releasePredictiveContacts();
  const bool continuous = getDispatchInfo().m_useContinuous;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (continuous && body->getCcdSquareMotionThreshold() != 0)
      createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
    else
      body->setHitFraction(1.f);
  }
}

BulletWorld::~BulletWorld() {
  // Objects still registered belong to components that outlive this world; they are detached
  // by the owner before, so only the Bullet structures go here.
  world.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
}

// ---------------------------------------------------------------- object lookups

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  if (!object || (object->getUserIndex2() & kDead)) return nullptr;
  if (object->getUserIndex() == kColliderObject) return static_cast<Collider*>(object->getUserPointer());
  if (object->getUserIndex() != kBodyObject) return nullptr;
  // A body with one solid uses that collider's shape directly; otherwise its compound's
  // children follow the order of the body's solids.
  if (Collider* direct = ColliderOfShape(object->getCollisionShape())) return direct;
  const auto* body = static_cast<const Rigidbody*>(object->getUserPointer());
  return PhysicsWorld::SolidOf(body, childIndex);
}

int LayerOf(const Collider* collider) {
  const GameObject* go = collider->gameObject();
  return go ? static_cast<int>(static_cast<unsigned>(go->layer()) & 31u) : 0;
}

std::uint32_t LayerBitsOf(const btCollisionObject* object) {
  if (object->getUserIndex2() & kDead) return 0;
  if (object->getUserIndex() == kColliderObject)
    return 1u << LayerOf(static_cast<const Collider*>(object->getUserPointer()));
  if (object->getUserIndex() == kBodyObject)
    return PhysicsWorld::SolidLayerBits(static_cast<const Rigidbody*>(object->getUserPointer()));
  return 0;
}

}  // namespace engine::physics_internal
