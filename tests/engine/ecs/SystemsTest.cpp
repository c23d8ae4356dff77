/*
 * Pins down how a pipeline orders its systems, strips one-frame event types and hands out injected
 * objects. Small recording systems note what they see, and each test adds them, initialises the
 * pipeline, runs it and compares the notes. Init steps come before run steps, both in the order of
 * adding, and a strip point removes its event type at its own place in that order or, if
 * registered for the end, after everything else. Injections are resolved before Init, so systems
 * can use them there.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ecs/Systems.h"

#include <string>
#include <vector>

namespace {

using engine::ecs::Entity;
using engine::ecs::IDestroySystem;
using engine::ecs::IInitSystem;
using engine::ecs::Injector;
using engine::ecs::IRunSystem;
using engine::ecs::System;
using engine::ecs::Systems;
using engine::ecs::World;

struct StartEvent {};
struct ClickEvent {};
struct Marker {};

using Journal = std::vector<std::string>;

// Writes its name and phase into a shared journal.
class Recorder : public System, public IInitSystem, public IRunSystem, public IDestroySystem {
 public:
  // The journal is kept by reference, so the systems of one test write into a single list and the
  // order of their calls can be read from it.
  Recorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void Init() override { journal_.push_back(name_ + ".init"); }
  void Run() override { journal_.push_back(name_ + ".run"); }
  void Destroy() override { journal_.push_back(name_ + ".destroy"); }

 private:
  Journal& journal_;
  std::string name_;
};

// Has neither an init nor a destroy step, which shows that the pipeline passes over systems
// lacking the interface for a phase.
class RunOnly : public System, public IRunSystem {
 public:
  RunOnly(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void Run() override { journal_.push_back(name_ + ".run"); }

 private:
  Journal& journal_;
  std::string name_;
};

// Creates an entity at initialisation, which the first run must already see.
class Spawner : public System, public IInitSystem {
 public:
  void Init() override { world->Get<Marker>(world->NewEntity()); }
};

class MarkerCounter : public System, public IRunSystem {
 public:
  // Asks for the filter anew on each run and notes the number of members, so the list has one
  // number per run.
  void Run() override { seen.push_back(world->Filter<Marker>().End().Count()); }
  std::vector<int> seen;
};

// Counts the events of type T that it sees on each run.
template <class T>
class Watcher : public System, public IRunSystem {
 public:
  // Counts by iterating, so a run without events still adds a 0 and the position in the list is
  // the run number.
  void Run() override {
    int n = 0;
    for (const Entity e : world->Filter<T>().End()) {
      (void)e;
      ++n;
    }
    seen.push_back(n);
  }
  std::vector<int> seen;
};

// Issues one StartEvent, on its own entity, in the run numbered `when` (0-based).
class Issuer : public System, public IRunSystem {
 public:
  explicit Issuer(int when) : when_(when) {}
  void Run() override {
    // Counted before this run's own event is created, so a number above 0 would mean that an event
    // from an earlier run survived.
    seenBefore.push_back(world->Filter<StartEvent>().End().Count());
    // The old value of run_ is compared and then raised, so with `when` 0 the first call issues
    // the event and later calls do not.
    if (run_++ == when_) world->Get<StartEvent>(world->NewEntity());
  }
  std::vector<int> seenBefore;

 private:
  int when_;
  int run_ = 0;
};

TEST(EcsPipelineTest, InitSystemsAllRunBeforeAnyRunStepInPipelineOrder) {
  World world;
  Systems systems(world);
  Journal journal;
  systems.Add<Recorder>(journal, "first");
  systems.Add<RunOnly>(journal, "second");
  // With "second" lacking Init, the init phase goes straight from "first" to "third".
  systems.Add<Recorder>(journal, "third");
  systems.Init();
  systems.Run();
  EXPECT_EQ(journal, (Journal{"first.init", "third.init", "first.run", "second.run", "third.run"}))
      << "every init step comes first, then the run steps, each in pipeline order";
}

TEST(EcsPipelineTest, EntitiesCreatedAtInitialisationExistInTheFirstRun) {
  World world;
  Systems systems(world);
  // Add returns a reference to the placed system, and the tests read results through it after more
  // systems were added.
  auto& counter = systems.Add<MarkerCounter>();
  systems.Add<Spawner>();  // after the counter in the pipeline, yet initialised before any run
  systems.Init();
  systems.Run();
  EXPECT_EQ(counter.seen, std::vector<int>{1}) << "the entity made by a later system's Init is there in run one";
}

TEST(EcsPipelineTest, EventIssuedAfterItsStripPointIsSeenOnceByLaterSystems) {
  // early | strip StartEvent | issuer | analytics  - the issuer raises its event in run 0.
  World world;
  Systems systems(world);
  auto& early = systems.Add<Watcher<StartEvent>>();
  systems.OneFrame<StartEvent>();
  auto& issuer = systems.Add<Issuer>(0);
  auto& analytics = systems.Add<Watcher<StartEvent>>();
  systems.Init();
  // Run 0: early sees 0, the strip finds nothing, the issuer raises the event and analytics sees
  // 1. Run 1: early sees 1, the strip removes it, and the issuer and analytics see 0. Run 2:
  // nobody sees anything, as the issuer does not raise another.
  for (int run = 0; run < 3; ++run) systems.Run();

  EXPECT_EQ(analytics.seen, (std::vector<int>{1, 0, 0}))
      << "a system after the issuer sees the event in the same run, and only then";
  EXPECT_EQ(issuer.seenBefore, (std::vector<int>{0, 0, 0}))
      << "the event is gone before the issuer runs again";
  EXPECT_EQ(early.seen, (std::vector<int>{0, 1, 0}))
      << "a system before the strip point sees it in the next run, until the strip passes";
  EXPECT_EQ(world.EntityCount(), 0) << "the event's own entity is recycled when the event is stripped";
}

TEST(EcsPipelineTest, StripRemovesOnlyItsTypeAndKeepsEntitiesThatHoldMore) {
  World world;
  Systems systems(world);
  systems.OneFrame<StartEvent>();
  systems.Init();
  // Both entities are made after Init and before the first run. One holds the event beside Marker,
  // the other holds the event alone, so the same strip must spare one and recycle the other.
  const Entity shared = world.NewEntity();
  world.Get<Marker>(shared);
  world.Get<StartEvent>(shared);
  const Entity own = world.NewEntity();
  world.Get<StartEvent>(own);
  systems.Run();
  EXPECT_FALSE(world.Has<StartEvent>(shared)) << "the one-frame type is stripped";
  EXPECT_TRUE(world.Has<Marker>(shared)) << "other components stay";
  EXPECT_TRUE(world.IsAlive(shared)) << "an entity with components left stays alive";
  EXPECT_FALSE(world.IsAlive(own)) << "an entity left with nothing is recycled";
}

TEST(EcsPipelineTest, EventAddedBetweenRunsIsSeenByEverySystemOfTheNextRun) {
  // A tap on a widget arrives between runs; its strip point is at the very end.
  World world;
  Systems systems(world);
  // Registered ahead of both watchers: an ordinary strip point here would remove the click before
  // either of them saw it.
  systems.OneFrameAtEnd<ClickEvent>();
  auto& first = systems.Add<Watcher<ClickEvent>>();
  auto& last = systems.Add<Watcher<ClickEvent>>();
  systems.Init();
  world.Get<ClickEvent>(world.NewEntity());
  systems.Run();
  systems.Run();
  EXPECT_EQ(first.seen, (std::vector<int>{1, 0})) << "the first system sees the click in the next run only";
  EXPECT_EQ(last.seen, (std::vector<int>{1, 0})) << "so does the last one, systems added after the registration included";
}

TEST(EcsPipelineTest, OneFrameAtEndStripsAfterAllOtherSystemsAndStripPoints) {
  World world;
  Systems systems(world);
  auto& before = systems.Add<Watcher<ClickEvent>>();
  systems.OneFrameAtEnd<ClickEvent>();
  // An ordinary strip point added after the end registration. The run order becomes before, strip
  // StartEvent, after, strip ClickEvent.
  systems.OneFrame<StartEvent>();
  auto& after = systems.Add<Watcher<ClickEvent>>();
  systems.Init();
  world.Get<ClickEvent>(world.NewEntity());
  systems.Run();
  EXPECT_EQ(before.seen, std::vector<int>{1}) << "the system added before the end registration sees the click";
  EXPECT_EQ(after.seen, std::vector<int>{1}) << "and a system added after it still runs before the strip";
  EXPECT_EQ(world.Filter<ClickEvent>().End().Count(), 0) << "the click is gone after the run";
}

TEST(EcsPipelineTest, EntriesListSystemsAndStripPointsInRunOrderWithEndStripsLast) {
  World world;
  Systems systems(world);
  Journal journal;
  auto& first = systems.Add<RunOnly>(journal, "first");
  systems.OneFrameAtEnd<ClickEvent>();
  systems.OneFrame<StartEvent>();
  auto& second = systems.Add<RunOnly>(journal, "second");
  // Read without calling Init, so the order of the entries is settled by registration alone.
  const std::vector<Systems::Entry> entries = systems.Entries();
  // Stops the test on a wrong size, since the lines below index up to entry 3.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].system, &first);
  // A strip point is an entry without a system; the type it removes is given by stripType instead.
  EXPECT_EQ(entries[1].system, nullptr);
  EXPECT_EQ(entries[1].stripType, engine::ecs::internal::TypeIndexOf<StartEvent>());
  EXPECT_FALSE(entries[1].atEnd);
  EXPECT_EQ(entries[2].system, &second);
  EXPECT_EQ(entries[3].stripType, engine::ecs::internal::TypeIndexOf<ClickEvent>());
  EXPECT_TRUE(entries[3].atEnd) << "the end strip comes after the system added later";
  systems.Destroy();
  EXPECT_TRUE(systems.Entries().empty()) << "a destroyed pipeline is empty";
}

TEST(EcsPipelineTest, RegisteringAOneFrameTypeTwiceIsReportedAndIgnored) {
  World world;
  Systems systems(world);
  engine::Log::SetQuiet(true);
  // The capture still receives the message while the log is quiet, so the expected error can be
  // checked with quiet mode on.
  engine::LogCapture log;
  systems.OneFrame<StartEvent>();
  auto& between = systems.Add<Watcher<StartEvent>>();
  systems.OneFrame<StartEvent>();
  // Quiet mode is a static setting shared with other tests, so it is switched back before the
  // checks.
  engine::Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains("Ecs| one-frame type registered twice")) << "the second registration is reported";
  systems.Init();
  world.Get<StartEvent>(world.NewEntity());
  systems.Run();
  // The event is there before the run, so it is gone by the time of this watcher only if the first
  // strip point, ahead of it, did the work. Had the second registration moved the strip point, the
  // watcher would have seen 1.
  EXPECT_EQ(between.seen, std::vector<int>{0}) << "the first strip point is the one that counts";
}

struct SceneThing {
  int id = 0;
};
struct ConfigThing {
  int id = 0;
};
struct NeverInjected {};

// Notes what injection delivered and when. Inject fills the pointers and counts its calls, and
// Init copies the scene pointer, so a test can tell whether injection came before initialisation.
class Consumer : public System, public IInitSystem {
 public:
  void Inject(const Injector& in) override {
    scene = in.Get<SceneThing>();
    config = in.Get<ConfigThing>();
    missing = in.Get<NeverInjected>();
    ++injections;
  }
  void Init() override { sceneAtInit = scene; }
  SceneThing* scene = nullptr;
  ConfigThing* config = nullptr;
  NeverInjected* missing = reinterpret_cast<NeverInjected*>(1);  // must be overwritten with null
  SceneThing* sceneAtInit = nullptr;
  int injections = 0;
};

TEST(EcsPipelineTest, InjectionFillsMatchingTypesAndLeavesTheRestNull) {
  World world;
  Systems systems(world);
  SceneThing earlier{1}, later{2};
  ConfigThing config{3};
  auto& consumer = systems.Add<Consumer>();
  // Inject returns the pipeline, so calls can be chained. The two SceneThing objects go in with
  // another type between them, and the last one given must win.
  systems.Inject(&earlier).Inject(&config).Inject(&later);
  systems.Init();  // resolves the injections first
  EXPECT_EQ(consumer.scene, &later) << "a later injection of the same type replaces the earlier";
  EXPECT_EQ(consumer.config, &config) << "each type gets its own object";
  EXPECT_EQ(consumer.missing, nullptr) << "a type that was never injected reads as null";
  EXPECT_EQ(consumer.sceneAtInit, &later) << "injections are in place before Init";
  EXPECT_EQ(consumer.injections, 1) << "Init resolves the injections once";
  EXPECT_EQ(consumer.world, &world) << "the system knows its world";
  EXPECT_EQ(consumer.systems, &systems) << "and its pipeline";
}

TEST(EcsPipelineTest, ExplicitResolveIsNotRepeatedByInitAndNullWithdrawsAnInjection) {
  World world;
  Systems systems(world);
  SceneThing scene{1};
  auto& consumer = systems.Add<Consumer>();
  systems.Inject(&scene);
  // The type has to be spelled out, because nullptr gives the template nothing to deduce it from.
  systems.Inject<ConfigThing>(nullptr);
  systems.ResolveInjections();
  // Injections were already resolved by hand, so the count must stay at 1 rather than reach 2.
  systems.Init();
  EXPECT_EQ(consumer.injections, 1) << "Init does not inject again after ResolveInjections";
  EXPECT_EQ(consumer.config, nullptr) << "a null injection injects nothing";
  systems.Inject<SceneThing>(nullptr);
  // The injector is asked directly, because the consumer took its pointer before this withdrawal.
  EXPECT_EQ(systems.GetInjector().Get<SceneThing>(), nullptr) << "a null injection withdraws an earlier one";
}

// Read-only assets are injected through const pointers and fetched the same way.
class ConstConsumer : public System {
 public:
  void Inject(const Injector& in) override { config = in.Get<const ConfigThing>(); }
  const ConfigThing* config = nullptr;
};

TEST(EcsPipelineTest, ConstObjectIsInjectedUnderItsType) {
  World world;
  Systems systems(world);
  const ConfigThing config{4};
  auto& consumer = systems.Add<ConstConsumer>();
  // The type is deduced as const ConfigThing from the pointer, matching what the consumer asks
  // for.
  systems.Inject(&config);
  systems.ResolveInjections();
  EXPECT_EQ(consumer.config, &config) << "an object injected as const T is found when asking for const T";
  EXPECT_EQ(systems.GetInjector().Get<ConfigThing>(), &config) << "and it is the same type slot as T";
}

TEST(EcsPipelineTest, DestroyCallsDestroySystemsInOrderAndForgetsThem) {
  World world;
  Systems systems(world);
  Journal journal;
  systems.Add<Recorder>(journal, "a");
  systems.Add<RunOnly>(journal, "b");
  systems.Add<Recorder>(journal, "c");
  systems.Init();
  // Drops the init lines, so the comparison below sees just what Destroy adds.
  journal.clear();
  systems.Destroy();
  EXPECT_EQ(journal, (Journal{"a.destroy", "c.destroy"})) << "destroy steps run in pipeline order";
  // Emptied again, so any line found after the next Run could come only from a system that
  // outlived Destroy.
  journal.clear();
  engine::Log::SetQuiet(true);
  systems.Run();
  engine::Log::SetQuiet(false);
  EXPECT_TRUE(journal.empty()) << "a destroyed pipeline has no systems left to run";
}

TEST(EcsPipelineTest, RunBeforeInitInitialisesFirstAndSaysSo) {
  World world;
  Systems systems(world);
  Journal journal;
  systems.Add<Recorder>(journal, "a");
  engine::Log::SetQuiet(true);
  engine::LogCapture log;
  systems.Run();
  engine::Log::SetQuiet(false);
  // The single Run call does both phases: it initialises the pipeline and then carries on with the
  // run step in the same call.
  EXPECT_EQ(journal, (Journal{"a.init", "a.run"})) << "no run step happens before its system was initialised";
  EXPECT_TRUE(log.Contains("Ecs| pipeline run before Init")) << "the missing Init is reported";
}

TEST(EcsPipelineTest, SystemAddedAfterInitIsInjectedAndInitialised) {
  World world;
  Systems systems(world);
  SceneThing scene{1};
  systems.Inject(&scene);
  systems.Init();
  // No Init or Run follows, so Add itself must inject and then initialise the system before it
  // returns.
  auto& late = systems.Add<Consumer>();
  EXPECT_EQ(late.scene, &scene) << "a late system receives the injections";
  EXPECT_EQ(late.sceneAtInit, &scene) << "and is initialised after them";
}

}  // namespace
