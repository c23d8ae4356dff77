#include "screens/Tutorial2System.h"

#include "engine/scene/GameObject.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"

namespace Client::Systems {
namespace {

// Where the player is: the index of its stage and the height of its body. Without a player
// (or a stage under it) no stage is the player's and the body counts as far below.
struct PlayerPlace {
  int stageId = -1;
  float y = -100;
};

}  // namespace

void Tutorial2System::Inject(const engine::ecs::Injector& in) {
  _stagesService = in.Get<StagesService>();
  _tutorialFilter = &world->Filter<Tutorial2>().End();
  _playerFilter = &world->Filter<Player, Character>().End();
}

void Tutorial2System::SetFxActive(Tutorial2& t, int i, bool v, StagesService& stagesService) {
  t.isFxActive[static_cast<size_t>(i)] = v;
  if (i < stagesService.GetStagesCount() && stagesService.list[static_cast<size_t>(i)])
    stagesService.list[static_cast<size_t>(i)]->SetPlayerDirectionFxActive(v);
}

void Tutorial2System::Run() {
  if (!_stagesService) return;
  for (const engine::ecs::Entity e : *_tutorialFilter) {
    auto& t = world->Get<Tutorial2>(e);
    if (!t.isInit) {
      t.isFxActive.insert(t.isFxActive.end(), static_cast<size_t>(_stagesService->GetStagesCount()), false);
      t.isInit = true;
    }

    PlayerPlace place;
    for (const engine::ecs::Entity p : *_playerFilter) {  // the last player visited wins
      const Character& c = world->Get<Character>(p);
      const CharacterView* view = c.view.get();
      const StageView* stage = c.stage.get();
      place.y = view ? view->transform()->position().y : -100;
      place.stageId = stage ? stage->transform()->GetSiblingIndex() : -1;
    }

    for (int k = 0; k < static_cast<int>(t.isFxActive.size()); ++k) {
      const bool playing = t.isFxActive[static_cast<size_t>(k)];
      if (k != place.stageId) {
        if (playing) SetFxActive(t, k, false, *_stagesService);
        continue;
      }
      // Strict on both sides: at exactly the next stage's height the effect keeps its state.
      const StageView* next = _stagesService->GetStageNext(k);
      if (!next) continue;
      if (playing && place.y < next->height) SetFxActive(t, k, false, *_stagesService);
      if (!playing && place.y > next->height) SetFxActive(t, k, true, *_stagesService);
    }
  }
}

}  // namespace Client::Systems
