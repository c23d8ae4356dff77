/*
 * Each run puts the current volumes on the output, turns the frame's events into SoundCmd
 * entities, then goes through the SoundCmd entities and plays those that are due. Events come
 * before playback so that their sounds take the same path as requests from other systems, with the
 * same delay, counting and cleanup.
 */
#include "sound/SoundPlaySystem.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EcsUiEvents.h"
#include "match/MatchEvents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "sound/SoundComponents.h"
#include "sound/SoundService.h"
#include "wallet/WalletComponents.h"

namespace Client::Systems {
namespace {

constexpr float kCoinStreakGap = 0.5f;  // landings closer than this climb in pitch together
constexpr float kCoinStreakStep = 0.04f;
constexpr float kCoinStreakTop = 1.6f;

}  // namespace

void SoundPlaySystem::Inject(const engine::ecs::Injector& in) {
  _sound = in.Get<SoundService>();
  _requests = &world->Filter<SoundCmd>().End();
  _finishes = &world->Filter<GameFinishEvent>().End();
  _clicks = &world->Filter<engine::EcsUiClickEvent>().End();
  _cellClicks = &world->Filter<engine::EcsUiCellClick>().End();
  _coinLandings = &world->Filter<CoinMoverFinishEvent>().End();
  _players = &world->Filter<Character, Player>().End();
}

float SoundPlaySystem::DistanceGain(float distance) {
  if (distance <= kFullVolumeDistance) return 1;
  // Falls linearly between the two distances: at 17.5 it is 1 - 12.5 / 25 = 0.5, and from 30 on
  // the clamp holds it at 0.
  return std::clamp(1.0f - (distance - kFullVolumeDistance) / (kSilentDistance - kFullVolumeDistance), 0.0f, 1.0f);
}

void SoundPlaySystem::Run() {
  if (_sound) _sound->ApplyVolumes();
  RequestEventSounds();
  PlayDueRequests();
}

void SoundPlaySystem::RequestEventSounds() {
  using EcsSoundExtension::PlaySound;
  for (const engine::ecs::Entity e : *_finishes)
    PlaySound(*world, world->Get<GameFinishEvent>(e).isWin ? SoundId::WinSting : SoundId::LoseSting).delay = kStingDelay;
  for (int i = 0; i < _clicks->Count() + _cellClicks->Count(); ++i) PlaySound(*world, SoundId::ButtonTap);

  // The coins of one reward land one after another: their ticks climb as the counter fills.
  _sinceLastCoin += engine::Time::deltaTime;
  for (int i = 0; i < _coinLandings->Count(); ++i) {
    // The huge starting gap makes the first landing streak 0, at pitch 1. Landings in the same
    // frame see a gap of 0 and so still climb: the eighth coin of a streak has pitch 1.28, and the
    // cap of 1.6 is reached at streak 15.
    _coinStreak = _sinceLastCoin < kCoinStreakGap ? _coinStreak + 1 : 0;
    _sinceLastCoin = 0;
    PlaySound(*world, SoundId::CoinLand).pitch = std::min(kCoinStreakTop, 1.0f + kCoinStreakStep * static_cast<float>(_coinStreak));
  }
}

void SoundPlaySystem::PlayDueRequests() {
  for (const engine::ecs::Entity e : *_requests) {
    SoundCmd& cmd = world->Get<SoundCmd>(e);
    if (cmd.delay > 0) {
      cmd.delay -= engine::Time::deltaTime;
      // Still waiting, so the entity stays for the next run; once the delay is used up the request
      // plays in this same run.
      if (cmd.delay > 0) continue;
    }
    if (_sound) {
      // Counted before the gain is known, so a request too far away to hear still counts.
      _sound->CountRequest(cmd.id);
      const float gain = cmd.hasPosition ? Attenuation(cmd.position) : 1.0f;
      if (gain > 0) engine::Audio::Play(_sound->Effect(cmd.id), cmd.volume * gain, cmd.pitch);
    }
    // Deleted even without a SoundService, otherwise requests would pile up.
    world->DelEntity(e);
  }
}

float SoundPlaySystem::Attenuation(const glm::vec3& position) {
  for (const engine::ecs::Entity e : *_players) {
    const CharacterView* view = world->Get<Character>(e).view;
    if (view) return DistanceGain(glm::distance(view->transform()->position(), position));
  }
  return 1;  // no player to hear from: as if next to it
}

}  // namespace Client::Systems
