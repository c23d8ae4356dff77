// Save and load of a typical save record: in memory (encode/decode only) and through the
// store (temporary file, flush to disk, rename; read, decode, defaults).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "frame/GameSaves.h"

namespace {

// A player some way into the game: a level sequence, a few hats, a balance.
std::unique_ptr<Client::GameSaves> TypicalRecord(const Client::HatConfig& hats) {
  auto s = std::make_unique<Client::GameSaves>();
  s->levelState = std::make_unique<Client::Systems::LevelState>();
  s->levelState->levelSeq = std::vector<std::int32_t>{3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
  s->levelState->currentLevel = 57;
  s->gameStats = std::make_unique<Client::GameStats>();
  s->gameStats->coins = 12;
  s->gameStats->tutorial1DateTime = Kestrum::DateTime::FromTicks(638505760890000000, Kestrum::DateTime::Kind::Utc);
  s->skinService = Client::SkinService::New();
  for (int id : {0, 4, 2, 7, 5}) s->skinService->openHats.Add(id);
  s->skinService->currentHatId = 7;
  s->skinService->Init(hats);
  s->moneyService = std::make_unique<Client::MoneyService>();
  s->moneyService->amount(1840);
  return s;
}

Client::HatConfig Hats() {
  Client::HatConfig c;
  c.hats.resize(12);
  return c;
}

// A private data directory for the disk benchmarks, removed afterwards.
class TempDir {
 public:
  explicit TempDir(std::filesystem::path base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "floodtower-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    engine::DataDirectory::SetOverride(path_);
    engine::Log::SetQuiet(true);
  }
  ~TempDir() {
    engine::DataDirectory::SetOverride("");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
};

void BM_EncodeRecord(benchmark::State& state) {
  const auto hats = Hats();
  const auto record = TypicalRecord(hats);
  std::vector<std::uint8_t> bytes;
  std::string error;
  for (auto _ : state) {
    Kestrum::EncodeNrbf(*record, bytes, error);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_EncodeRecord);

void BM_DecodeRecord(benchmark::State& state) {
  const auto hats = Hats();
  std::vector<std::uint8_t> bytes;
  std::string error;
  Kestrum::EncodeNrbf(*TypicalRecord(hats), bytes, error);
  for (auto _ : state) {
    auto decoded = Kestrum::DecodeNrbf<Client::GameSaves>(bytes, error);
    benchmark::DoNotOptimize(decoded.get());
  }
}
BENCHMARK(BM_DecodeRecord);

void BM_SaveToDisk(benchmark::State& state) {
  TempDir dir;
  const auto hats = Hats();
  const auto record = TypicalRecord(hats);
  for (auto _ : state) {
    const Kestrum::SaveResult r = record->Save();
    if (!r) state.SkipWithError(r.error.c_str());
  }
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

// The check the save system makes every frame: nothing changed, nothing is written.
void BM_ChangeCheckPerFrame(benchmark::State& state) {
  TempDir dir;
  const auto hats = Hats();
  const auto record = TypicalRecord(hats);
  if (!record->Save()) state.SkipWithError("the record could not be saved");
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(record->SaveIfChanged(error));
}
BENCHMARK(BM_ChangeCheckPerFrame);

// A frame that changed the balance: the check, the encoding and the write to the disk. The
// goal is under 2 ms per write.
void BM_SaveOnChange(benchmark::State& state) {
  TempDir dir;
  const auto hats = Hats();
  const auto record = TypicalRecord(hats);
  std::string error;
  for (auto _ : state) {
    record->moneyService->Add(1);
    if (!record->SaveIfChanged(error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_SaveOnChange)->Unit(benchmark::kMicrosecond);

// The same on a memory file system, where flushing to the device costs nothing: what the
// store itself costs, apart from the wait for the disk that BM_SaveToDisk includes.
void BM_SaveToMemoryDisk(benchmark::State& state) {
  if (!std::filesystem::is_directory("/dev/shm")) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  TempDir dir("/dev/shm");
  const auto hats = Hats();
  const auto record = TypicalRecord(hats);
  for (auto _ : state) {
    const Kestrum::SaveResult r = record->Save();
    if (!r) state.SkipWithError(r.error.c_str());
  }
}
BENCHMARK(BM_SaveToMemoryDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadFromDisk(benchmark::State& state) {
  TempDir dir;
  const auto hats = Hats();
  if (!TypicalRecord(hats)->Save()) state.SkipWithError("the record could not be saved");
  for (auto _ : state) {
    auto loaded = Client::GameSaves::Load(hats);
    benchmark::DoNotOptimize(loaded.get());
  }
}
BENCHMARK(BM_LoadFromDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
