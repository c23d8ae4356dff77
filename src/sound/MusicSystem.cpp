/*
 * Each run derives the current phase and, when it differs from the stored one, asks the audio
 * output to fade both music loops to that phase's gains. An ad outranks the results screen, which
 * outranks the match state; Menu is what remains. The phase is held between runs, so the fades are
 * requested once per change.
 */
#include "sound/MusicSystem.h"

#include "engine/audio/Audio.h"
#include "engine/sdk/AdMediationSdk.h"
#include "match/MatchComponents.h"
#include "sound/SoundService.h"

namespace Client::Systems {

MusicSystem::Mix MusicSystem::MixOf(Phase phase) {
  switch (phase) {
    case Phase::Menu: return {1.0f, 0.0f, 1.5f};
    case Phase::Race: return {1.0f, 1.0f, 1.5f};
    case Phase::Decided: return {0.2f, 0.0f, 0.6f};
    case Phase::Results: return {0.8f, 0.0f, 2.5f};
    case Phase::Ad: return {0.0f, 0.0f, 0.3f};
  }
  // Reached only by a value outside the enumerators; it repeats the Menu mix.
  return {1.0f, 0.0f, 1.5f};
}

void MusicSystem::Inject(const engine::ecs::Injector& in) {
  _sound = in.Get<SoundService>();
  _races = &world->Filter<GameState>().End();
  _results = &world->Filter<FinalStatsScreen>().End();
}

// Every level starts on its start screen; the music carries on from the last level.
void MusicSystem::Init() { Apply(Phase::Menu); }

void MusicSystem::Run() {
  const Phase now = CurrentPhase();
  if (now != _phase) Apply(now);
}

MusicSystem::Phase MusicSystem::CurrentPhase() {
  const engine::AdMediationSdk& ads = engine::AdMediationSdk::Get();
  if (ads.IsShowing() || ads.IsDebuggerShowing()) return Phase::Ad;
  return GamePhase();
}

MusicSystem::Phase MusicSystem::GamePhase() {
  // The results screen is the level's last word: its music stays until the next level.
  if (!_results->Empty() || _phase == Phase::Results) return Phase::Results;
  // The first entity in Run or GameOver decides; entities in other states are passed over.
  for (const engine::ecs::Entity e : *_races) {
    const GameState::State state = world->Get<GameState>(e).state;
    if (state == GameState::State::Run) return Phase::Race;
    if (state == GameState::State::GameOver) return Phase::Decided;
  }
  return Phase::Menu;
}

void MusicSystem::Apply(Phase phase) {
  // Stored before the service check, so phase() keeps following the game even without a
  // SoundService.
  _phase = phase;
  if (!_sound) return;
  const Mix mix = MixOf(phase);
  engine::Audio::FadeLoop(_sound->themeLoop(), mix.theme, mix.fadeSeconds);
  engine::Audio::FadeLoop(_sound->driveLoop(), mix.drive, mix.fadeSeconds);
}

}  // namespace Client::Systems
