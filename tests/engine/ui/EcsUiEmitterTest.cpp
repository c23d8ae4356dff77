/*
 * Feeds taps into a UI canvas and checks which event entities its emitter leaves in an ECS world.
 * A tap becomes a click event or a cell click during the frame's input phase, and the systems of
 * that frame's run can then read it. The fixture starts with the emitter detached: a test either
 * attaches the world by hand, so events stay for inspection, or builds the pipeline, whose runs
 * strip click events at their end. Recorders on both sides of the emitter's injection share one
 * log, which shows who saw what and in which order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ecs/Ecs.h"
#include "engine/ui/EcsUiEmitter.h"
#include "engine/ui/EcsUiEvents.h"
#include "engine/ui/UiCell.h"

namespace {

using engine::EcsUiCellClick;
using engine::EcsUiClickEvent;
using engine::EcsUiEmitter;
using engine::GameObject;
using engine::Input;
using engine::UiRect;
namespace ecs = engine::ecs;

// Writes every click event and cell click it sees in a run as "<tag>:<widget>[#id]".
class ClickRecorder : public ecs::System, public ecs::IRunSystem {
 public:
  ClickRecorder(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void Run() override {
    // Click events are logged before cell clicks whatever order they arrived in, so a log tells
    // the order of systems and runs, not the order of the two kinds within a run.
    for (ecs::Entity e : world->Filter<EcsUiClickEvent>().End())
      log_.push_back(tag_ + ":" + world->Get<EcsUiClickEvent>(e).widgetName);
    for (ecs::Entity e : world->Filter<EcsUiCellClick>().End()) {
      const auto& c = world->Get<EcsUiCellClick>(e);
      log_.push_back(tag_ + ":" + c.widgetName + "#" + std::to_string(c.id));
    }
  }

 private:
  std::vector<std::string>& log_;
  std::string tag_;
};

// Runs the level pipeline once per frame, as the level's start-up behaviour does.
class PipelineRunner : public engine::Component {
 public:
  // Not owned: the fixture holds the pipeline. It is null between AddComponent and the assignment
  // in BuildPipeline, which is why Update tests it.
  ecs::Systems* systems = nullptr;
  void Update() override {
    if (systems) systems->Run();
  }
};

class EcsUiEmitterTest : public ::testing::Test, public enginetest::UiFixture {
 protected:
  void SetUp() override {
    canvas = engine::CreateUiCanvas("ui");
    emitter = canvas->GetComponent<EcsUiEmitter>();
    // Anchored at the centre of the 1080 x 1920 canvas, the button covers (340, 860) to (740,
    // 1060), so the taps at (540, 960) below land on it.
    start = engine::CreateUiButton("start.start", canvas->transform(), {0.5f, 0.5f}, {400, 200}, {0, 0},
                                   {0.2f, 0.8f, 0.3f, 1}, "START");
  }
  void TearDown() override {
    SceneFixtureCleanUp();  // the runner goes before the pipeline it points at
    if (systems) systems->Destroy();
  }

  // The level pipeline: a recorder before the emitter is injected and one added after it.
  void BuildPipeline() {
    systems = std::make_unique<ecs::Systems>(world);
    systems->Add<ClickRecorder>(log, "early");
    engine::InjectUi(*systems, emitter);
    systems->Add<ClickRecorder>(log, "late");
    // Init comes before the runner exists, so no frame can run the pipeline uninitialised.
    systems->Init();
    GameObject::Create("startup")->AddComponent<PipelineRunner>()->systems = systems.get();
  }

  int ClickCount() { return world.Filter<EcsUiClickEvent>().End().Count(); }

  GameObject* canvas = nullptr;
  EcsUiEmitter* emitter = nullptr;
  engine::UiButton* start = nullptr;
  // Declared before the pipeline built on it, so it is destroyed after the pipeline.
  ecs::World world;
  std::unique_ptr<ecs::Systems> systems;
  std::vector<std::string> log;
};

TEST_F(EcsUiEmitterTest, TapOnANamedWidgetBecomesAClickEventEntity) {
  emitter->SetWorld(&world);
  const glm::vec2 centre(540, 960);
  // No pipeline runs in this test, so nothing strips the event before it is examined.
  TapFrame(centre);
  ASSERT_EQ(ClickCount(), 1) << "one tap, one click event";
  const ecs::Entity e = world.Filter<EcsUiClickEvent>().End().First();
  const auto& click = world.Get<EcsUiClickEvent>(e);
  EXPECT_EQ(click.widgetName, "start.start") << "the click carries the widget's object name";
  EXPECT_EQ(click.sender.get(), start->gameObject()) << "the sender is the tapped widget's object";
  EXPECT_EQ(click.position, centre) << "the pointer position in screen pixels";
  EXPECT_EQ(click.button, 0) << "the primary pointer button";
  EXPECT_EQ(world.ComponentCount(e), 1) << "the event is on an entity of its own";
}

TEST_F(EcsUiEmitterTest, TwoTapsInOneFrameGiveTwoEvents) {
  emitter->SetWorld(&world);
  // Both points lie inside the button, and both taps are queued before a single frame handles
  // them.
  Input::FeedTap({500, 950});
  Input::FeedTap({600, 970});
  Frames(1);
  EXPECT_EQ(ClickCount(), 2) << "each tap of the frame becomes its own click event";
}

TEST_F(EcsUiEmitterTest, ClicksAreSeenByTheWholeNextRunAndStrippedAtItsVeryEnd) {
  BuildPipeline();
  EXPECT_EQ(emitter->world(), &world) << "injecting the emitter points it at the pipeline's world";
  TapFrame({540, 960});
  EXPECT_EQ(log, (std::vector<std::string>{"early:start.start", "late:start.start"}))
      << "the click exists from the input phase on, so every system of the frame's run sees it, even one added "
         "after the emitter registered its types";
  EXPECT_EQ(ClickCount(), 0) << "the click is stripped at the end of the run";
  // The event was the entity's sole component, so stripping it leaves nothing to keep the entity
  // alive.
  EXPECT_EQ(world.EntityCount(), 0) << "the emptied event entity is recycled";
  log.clear();
  Frames(1);
  EXPECT_TRUE(log.empty()) << "the next run sees no click";
}

TEST_F(EcsUiEmitterTest, CellTapGivesItsIndexBySiblingOrderWhateverItsName) {
  BuildPipeline();
  // With the pivot moved to the top-left corner, the list covers (0, 1500) to (900, 1600), and the
  // cells below can be placed by their own corners.
  GameObject* list = engine::CreateUiElement("hatPopup.cells", canvas->transform(), {0, 0}, {900, 100}, {0, 1500});
  list->GetComponent<UiRect>()->pivot = {0, 0};
  for (const char* name : {"zeta", "alpha", "x"}) {
    // The child count is read before the new cell is added, so the cells start at x = 0, 300 and
    // 600. The third covers 600 to 700, which is where the tap at x = 650 lands.
    GameObject* cell = engine::CreateUiElement(name, list->transform(), {0, 0}, {100, 100},
                                               {list->transform()->childCount() * 300.0f, 0});
    cell->GetComponent<UiRect>()->pivot = {0, 0};
    engine::AddUiImage(cell, {1, 1, 1, 1});
    cell->AddComponent<engine::UiCell>()->widgetName = "hatPopup.cell";
  }
  // Added after both recorders, so they see the cell click first. Without this the click would
  // outlive the run, and later runs would log the old #2 again.
  systems->OneFrame<EcsUiCellClick>();  // the game strips cell clicks at its own point
  TapFrame({650, 1550});
  EXPECT_EQ(log, (std::vector<std::string>{"early:hatPopup.cell#2", "late:hatPopup.cell#2"}))
      << "the third cell, named \"x\", has index 2; a cell tap is a cell click, not a click event";
  log.clear();
  // The order becomes x, zeta, alpha. The tap at 650 still hits x but now reports 0, and the tap
  // at 50 hits zeta and reports 1.
  list->transform()->Find("x")->SetSiblingIndex(0);  // the cells keep their places on screen
  TapFrame({650, 1550});  // "x", now the first child
  TapFrame({50, 1550});   // "zeta", now the second
  EXPECT_EQ(log, (std::vector<std::string>{"early:hatPopup.cell#0", "late:hatPopup.cell#0", "early:hatPopup.cell#1",
                                           "late:hatPopup.cell#1"}))
      << "the index follows the sibling order after reordering";
}

TEST_F(EcsUiEmitterTest, CellClicksAreLeftForTheGameToStrip) {
  emitter->SetWorld(&world);
  systems = std::make_unique<ecs::Systems>(world);
  engine::InjectUi(*systems, emitter);
  systems->Init();
  GameObject* cell = engine::CreateUiElement("cell", canvas->transform(), {0, 0}, {100, 100});
  engine::AddUiImage(cell, {1, 1, 1, 1});
  cell->AddComponent<engine::UiCell>()->widgetName = "list";
  // The tap point is taken from the laid-out rect, so it hits the cell wherever the layout puts
  // it.
  TapFrame(cell->GetComponent<UiRect>()->screenRect().center());
  // There is no runner object here, so the pipeline is run once by hand after the frame that
  // created the cell click.
  systems->Run();
  EXPECT_EQ(world.Filter<EcsUiCellClick>().End().Count(), 1)
      << "the emitter registers only its own event types; the game decides where cell clicks go";
}

TEST_F(EcsUiEmitterTest, EveryHandlerOnTheTappedObjectGetsTheTap) {
  emitter->SetWorld(&world);
  // A cell that is also a button (for the pressed look): both take part in one tap.
  start->gameObject()->AddComponent<engine::UiCell>()->widgetName = "list";
  TapFrame({540, 960});
  EXPECT_EQ(ClickCount(), 1) << "the button part emits its click";
  EXPECT_EQ(world.Filter<EcsUiCellClick>().End().Count(), 1) << "the cell part emits its cell click";
}

TEST_F(EcsUiEmitterTest, WithoutAWorldTapsAreDropped) {
  TapFrame({540, 960});
  EXPECT_EQ(emitter->CreateEntity(), ecs::kNoEntity) << "no world, no entity";
  EXPECT_EQ(world.EntityCount(), 0) << "nothing reached the unattached world";
  // With the world attached, the disabled flag is the one thing left that can explain the missing
  // click.
  emitter->SetWorld(&world);
  emitter->SetEnabled(false);
  TapFrame({540, 960});
  EXPECT_EQ(ClickCount(), 0) << "a disabled emitter emits nothing";
}

TEST_F(EcsUiEmitterTest, CoveredOrInactiveWidgetEmitsNothing) {
  emitter->SetWorld(&world);
  // Created without anchors or a size, the popup stretches over the canvas. As a later sibling of
  // the button it also lies on top of it.
  GameObject* popup = engine::CreateUiElement("popup", canvas->transform());
  engine::AddUiImage(popup, {0, 0, 0, 0.6f});
  TapFrame({540, 960});
  EXPECT_EQ(ClickCount(), 0) << "the popup's background covers the start button";
  // The popup has to go as well; otherwise it would still cover the button and the next check
  // would prove nothing about inactive widgets.
  popup->SetActive(false);
  start->gameObject()->SetActive(false);
  TapFrame({540, 960});
  EXPECT_EQ(ClickCount(), 0) << "an inactive start button emits nothing";
  start->gameObject()->SetActive(true);
  TapFrame({540, 960});
  EXPECT_EQ(ClickCount(), 1) << "shown again, it emits";
}

}  // namespace
