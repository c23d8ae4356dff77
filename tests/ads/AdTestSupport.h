#pragma once
// A small scene with the ad service on its persistent object, the SDK stand-in set to answer
// at once, and the level pipeline's stretch around the ad systems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdComponents.h"
#include "ads/AdConfig.h"
#include "ads/AdService.h"
#include "ads/EcsSystemsExtension.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/AdMediationSdk.h"
#include "frame/LevelPipeline.h"
#include "kestrum/Service.h"
#include "support/GameServicesSupport.h"

namespace AdTest {

constexpr float kFrame = 0.25f;  // exact in binary, so retry times compare exactly
inline const std::string kInterstitialId = "inter-android";
inline const std::string kRewardedId = "rv-android";

inline Client::AdConfig MakeConfig(bool activeOnAndroid = true) {
  Client::AdConfig config;
  config.isActiveOnAndroid = activeOnAndroid;
  config.isActiveOnIOS = !activeOnAndroid;
  config.sdkKey = "test-account-key";
  config.androidAdUnitId = {kRewardedId, "banner-android", kInterstitialId};
  config.iosAdUnitId = {"rv-ios", "banner-ios", "inter-ios"};
  return config;
}

// One result as a system saw it.
struct Seen {
  long long frame = 0;
  std::string senderName;
  bool isComplete = false;  // rewarded only
  bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{frame " << s.frame << ", \"" << s.senderName << "\", " << (s.isComplete ? "true" : "false") << "}";
}

// Records the ad results present when it runs. Placed before AdShowSystem it stands for a
// requester such as the results screen: it also issues the requests queued for its next run.
class ResultProbeSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  std::vector<std::string> rewardedRequests;
  std::vector<std::string> interstitialRequests;
  std::vector<Seen> rewarded;
  std::vector<Seen> interstitials;

  void Run() override {
    for (const engine::ecs::Entity e : world->Filter<Client::AdRewardedResult>().End()) {
      const auto& r = world->Get<Client::AdRewardedResult>(e);
      rewarded.push_back({engine::Time::frameCount, r.senderName, r.isComplete});
    }
    for (const engine::ecs::Entity e : world->Filter<Client::AdInterstitialResult>().End())
      interstitials.push_back({engine::Time::frameCount, world->Get<Client::AdInterstitialResult>(e).senderName});
    for (const auto& sender : rewardedRequests) Client::EcsSystemsExtension::SetAdRvShow(*world, sender);
    for (const auto& sender : interstitialRequests) Client::EcsSystemsExtension::SetAdInterShow(*world, sender);
    rewardedRequests.clear();
    interstitialRequests.clear();
  }
};

// Runs a pipeline from a scene behaviour, as the level's startup does, so that SDK events,
// delayed invocations and pipeline runs interleave as they do in the game.
class PipelineRunner : public engine::Component {
 public:
  engine::ecs::Systems* systems = nullptr;
  void Update() override {
    if (systems) systems->Run();
  }
};

// Clean scene runtime, clock, SDK and locator; the SDK answers every request at the start of
// the next frame and a shown ad lasts one second.
class AdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
    sdk.settings.initDelay = 0;
    sdk.settings.loadDelay = 0;
    sdk.settings.showDuration = 1;
  }
  void TearDown() override {
    testsupport::ResetProcessState();
  }

  // A persistent object "AdService" with the service, initialised with `config`.
  Client::AdService* MakeService(const Client::AdConfig& config) {
    engine::GameObject* holder = engine::GameObject::Create("AdService");
    engine::GameObject::DontDestroyOnLoad(holder);
    auto* service = holder->AddComponent<Client::AdService>();
    service->Init(config);
    return service;
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(kFrame);
  }
  // Runs frames until game time reaches `t`.
  static void RunUntil(float t) {
    while (engine::Time::time < t - 1e-4f) engine::Loop::RunFrame(kFrame);
  }
  // Runs frames until `done` holds, at most `limit` frames; false when it never did.
  template <class Done>
  static bool FramesUntil(Done done, int limit = 200) {
    for (int i = 0; i < limit && !done(); ++i) engine::Loop::RunFrame(kFrame);
    return done();
  }

  engine::AdMediationSdk& sdk = engine::AdMediationSdk::Get();
};

// The ad rows of the level's update pipeline (the result strips, AdShowSystem, AdDebugSystem,
// TestAdSystem), with a requester before them and an observer right after AdDebugSystem,
// run each frame by a scene behaviour.
class AdPipelineFixture : public AdFixture {
 protected:
  void Build(Client::AdService* service) {
    Client::PipelineSubset(Client::RowsOf({Client::PipelineArea::Ads}))
        .Before("AdInterstitialResult", [this](engine::ecs::Systems& s) { requester = &s.Add<ResultProbeSystem>(); })
        .After("AdDebugSystem", [this](engine::ecs::Systems& s) { observer = &s.Add<ResultProbeSystem>(); })
        .AddTo(systems);
    systems.Inject(service);
    systems.ResolveInjections();
    systems.Init();
    engine::GameObject::Create("Level")->AddComponent<PipelineRunner>()->systems = &systems;
  }
  void TearDown() override {
    systems.Destroy();
    AdFixture::TearDown();
  }

  engine::ecs::World world;
  engine::ecs::Systems systems{world};
  ResultProbeSystem* requester = nullptr;
  ResultProbeSystem* observer = nullptr;
};

}  // namespace AdTest
