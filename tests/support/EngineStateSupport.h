#pragma once
// One call that puts the engine's process-wide state back to a fresh start, for the set-up
// and tear-down of every test that touches scenes, the clock, input or the SDK stand-ins.
#include <cstdint>
#include <optional>

#include "engine/anim/Tween.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/UiSystem.h"

namespace testsupport {

enum class LogMode { Loud, Quiet };

// The seed every test starts from; a test that needs its own seeds after the reset.
inline constexpr std::uint64_t kTestSeed = 1;

// Back to a fresh process: first the scenes and every object in them (behaviours go while
// the runtimes they use still exist), then the physics world and the navmesh, the clock and
// its fixed-step remainder, tweens, input and the UI's pointer state, the screen size, the
// joystick's scripted direction, haptics, the random generator (no script, seeded with
// kTestSeed), the render settings, the ad mediation stand-in and the data-directory
// override. The log is quiet or loud as asked (a tear-down leaves it loud).
inline void ResetEngineState(LogMode log = LogMode::Loud) {
  engine::SceneManager::Get().Reset();
  engine::PhysicsWorld::Get().Reset();
  engine::Navigation::Get().Clear();
  engine::Time::Reset();
  engine::Loop::ResetClock();
  engine::Tween::Clear();
  engine::Input::Reset();
  engine::UiSystem::Reset();
  engine::Screen::Reset();
  engine::Joystick::Main().SetScriptedDirection(std::nullopt);
  engine::Haptics::Reset();
  engine::Random::ClearScript();
  engine::Random::Seed(kTestSeed);
  engine::RenderSettings::Reset();
  engine::AdMediationSdk::Get().Reset();
  engine::DataDirectory::SetOverride("");
  engine::Log::SetQuiet(log == LogMode::Quiet);
}

}  // namespace testsupport
