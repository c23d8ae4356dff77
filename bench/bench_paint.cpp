// The pictures the first drawn frame makes on the CPU before anything reaches the screen: a
// hat's tile (its model drawn by the software snapshot) and the glyphs of a screen's texts
// rendered into a fresh font atlas. Both wait in the cold start's first frame.
//   taskset -c 12 build/bench/bench_paint
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "content/ContentLooks.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "content/HatLook.h"
#include "content/HatPictures.h"
#include "engine/render/Font.h"
#include "engine/render/MeshSnapshot.h"
#include "engine/scene/GameObject.h"
#include "hats/HatConfig.h"
#include "support/GameServicesSupport.h"

namespace {

// The snapshot of every shipped hat's model at the tile size (the models are built once).
void BM_HatTileSnapshots(benchmark::State& state) {
  testsupport::ResetProcessState();
  std::vector<std::vector<engine::SnapshotPart>> hats;
  engine::GameObject* holder = engine::GameObject::Create("HatPictures", nullptr);
  for (const Client::HatConfig::Hat& hat : Client::ShippedGameAssets().hats.hats) {
    engine::GameObject* model = Client::ContentLooks::BuildHat(
        Client::ParseHatLook(hat.look).value_or(Client::HatLook{}), hat.name, holder->transform());
    hats.push_back(engine::SnapshotPartsOf(*model));
  }
  engine::SnapshotView view;
  view.pitchDegrees = 24;
  view.margin = 0.1f;
  for (auto _ : state)
    for (const auto& parts : hats)
      benchmark::DoNotOptimize(
          engine::RenderSnapshot(parts, Client::HatPictures::kTileSize, Client::HatPictures::kTileSize, view));
  state.counters["hats"] = static_cast<double>(hats.size());
  engine::GameObject::DestroyImmediate(holder);
}
BENCHMARK(BM_HatTileSnapshots)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// The first face of the library's candidates that loads.
std::unique_ptr<engine::Font> LoadFace(bool bold) {
  std::string error;
  for (const std::string& path : engine::FontLibrary::Candidates(bold))
    if (auto face = engine::Font::Load(path, error)) return face;
  return nullptr;
}

// The glyphs of the start screen's texts in both faces, into atlases that hold none yet.
void BM_StartScreenGlyphs(benchmark::State& state) {
  const std::string text = "TAP TO PLAY HATS HARBOUR CANYON You 0123456789 Settings Shop Level";
  if (!LoadFace(false)) {
    state.SkipWithError("no font found");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<engine::Font> faces[2] = {LoadFace(false), LoadFace(true)};
    state.ResumeTiming();
    for (auto& face : faces)
      for (const uint32_t c : engine::DecodeUtf8(text)) face->GetGlyph(c);
  }
}
BENCHMARK(BM_StartScreenGlyphs)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
