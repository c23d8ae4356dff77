/*
 * Tests the per-type service slot in its two kinds of ownership. A service passed in as a unique
 * pointer, or created on request, belongs to the slot and is freed when it is replaced or reset. A
 * scene-owned one belongs to its game object: the slot just refers to it, reads empty once the
 * object is destroyed, and leaves it alone on reset. A counter of living instances makes the first
 * kind visible, and the scene object itself the second.
 */
#include "kestrum/Service.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "support/GameServicesSupport.h"

namespace {

// A plain service that counts its instances.
struct Counted {
  // Shared by all tests in the process, so a test that left an instance behind would spoil the
  // counts of the next one.
  static inline int alive = 0;
  // Just the default constructor counts up. Instances must not be copied, as a copy would be
  // counted down without having been counted up.
  Counted() { ++alive; }
  ~Counted() { --alive; }
  int value = 0;
};

// A behaviour registered as a service.
class SceneService : public engine::Component {};

class KestrumServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::ResetProcessState(); }
  // The slots outlive the fixture object, so both types used here are emptied after each test. The
  // tests count on starting with nothing registered.
  void TearDown() override {
    Kestrum::Service<Counted>::Reset();
    Kestrum::Service<SceneService>::Reset();
    testsupport::ResetProcessState();
  }
};

TEST_F(KestrumServiceTest, AnOwnedServiceIsFreedWhenReplacedOrReset) {
  EXPECT_FALSE(Kestrum::Service<Counted>::IsRegistered());
  EXPECT_EQ(Kestrum::Service<Counted>::Get(), nullptr) << "an empty slot stays empty without createIfNotExists";
  auto first = std::make_unique<Counted>();
  // Remembered before the move, which leaves first empty. After the replacement below it points to
  // a freed object and serves for comparison alone, without being dereferenced.
  Counted* firstPtr = first.get();
  Kestrum::Service<Counted>::Set(std::move(first));
  EXPECT_EQ(Kestrum::Service<Counted>::Get(), firstPtr);
  EXPECT_TRUE(Kestrum::Service<Counted>::IsRegistered());
  Kestrum::Service<Counted>::Set(std::make_unique<Counted>());
  EXPECT_EQ(Counted::alive, 1) << "the replaced instance was freed";
  // The addresses are sure to differ, because the second instance is built before Set frees the
  // first. The count goes from 1 to 2 and back to 1.
  EXPECT_NE(Kestrum::Service<Counted>::Get(), firstPtr);
  Kestrum::Service<Counted>::Reset();
  EXPECT_EQ(Counted::alive, 0) << "reset frees the owned instance";
  EXPECT_FALSE(Kestrum::Service<Counted>::IsRegistered());
}

TEST_F(KestrumServiceTest, GetCanCreateTheInstanceOnce) {
  Counted* created = Kestrum::Service<Counted>::Get(true);
  ASSERT_NE(created, nullptr);
  // Marks nothing but this instance; the second Get(true) must return the same pointer and leave
  // the count at 1.
  created->value = 5;
  EXPECT_EQ(Kestrum::Service<Counted>::Get(true), created) << "a registered instance is not created again";
  EXPECT_EQ(Counted::alive, 1);
}

TEST_F(KestrumServiceTest, ASceneOwnedServiceReadsEmptyOnceItsObjectIsDestroyed) {
  engine::GameObject* holder = engine::GameObject::Create("holder");
  auto* service = holder->AddComponent<SceneService>();
  Kestrum::Service<SceneService>::SetSceneOwned(service);
  EXPECT_EQ(Kestrum::Service<SceneService>::Get(), service);
  EXPECT_TRUE(Kestrum::Service<SceneService>::IsRegistered());
  // Destroys the object within this call. The slot is not told through Set or Reset, so Get has to
  // notice by itself that the behaviour is gone.
  engine::GameObject::DestroyImmediate(holder);
  EXPECT_EQ(Kestrum::Service<SceneService>::Get(), nullptr) << "a destroyed behaviour is never handed out";
  EXPECT_FALSE(Kestrum::Service<SceneService>::IsRegistered()) << "so the next boot can register a new one";
}

TEST_F(KestrumServiceTest, ResetForgetsASceneOwnedServiceWithoutFreeingIt) {
  engine::GameObject* holder = engine::GameObject::Create("holder");
  auto* service = holder->AddComponent<SceneService>();
  Kestrum::Service<SceneService>::SetSceneOwned(service);
  Kestrum::Service<SceneService>::Reset();
  EXPECT_FALSE(Kestrum::Service<SceneService>::IsRegistered());
  // Looking the component up through its holder shows that it still exists after the reset.
  EXPECT_EQ(holder->GetComponent<SceneService>(), service) << "the scene still owns its behaviour";
}

}  // namespace
