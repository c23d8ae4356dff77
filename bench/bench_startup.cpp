// Cold start: the game started as a new process, to its first drawn picture of the level (the
// game's own "first scene picture shown N ms after start" line), with a warm shader cache (one
// start before the timed ones fills it). Each iteration starts the game once; the time reported
// is the game's figure, the counters give the median of the iterations (the goal: <= 150 ms)
// and of exec_ms, from exec to the line as seen from outside. Measure it as the goal is set:
//   LP_NUM_THREADS=2 taskset -c 12-14 build/bench/bench_startup
// It draws with SDL_VIDEODRIVER as set (offscreen when unset; x11 with DISPLAY for a real
// display).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Start {
  double firstPictureMs = -1;  // the game's own clock
  double execMs = -1;          // from the process start to the line, seen from here
};

Start StartOnce() {
  const std::string picture =
      (std::filesystem::temp_directory_path() / ("floodtower-bench-startup-" + std::to_string(::getpid()) + ".png"))
          .string();
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string command = std::string("SDL_VIDEODRIVER=") + (driver && *driver ? driver : "offscreen") + " '" +
                              FLOODTOWER_GAME + "' --screenshot '" + picture + "' --frames 3 --verbose 2>&1 >/dev/null";
  const auto begin = std::chrono::steady_clock::now();
  Start start;
  std::FILE* out = ::popen(command.c_str(), "r");
  if (!out) return start;
  static const std::regex shown("first scene picture shown ([0-9]+) ms");
  char line[4096];
  while (std::fgets(line, sizeof line, out)) {
    std::cmatch m;
    if (start.firstPictureMs < 0 && std::regex_search(line, m, shown)) {
      start.execMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      start.firstPictureMs = std::stod(m[1].str());
    }
  }
  ::pclose(out);
  std::filesystem::remove(picture);
  return start;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_ColdStartToFirstPicture(benchmark::State& state) {
  if (StartOnce().firstPictureMs < 0) {
    state.SkipWithError("the game drew no scene picture (no display or GL driver?)");
    return;
  }
  std::vector<double> first, exec;
  for (auto _ : state) {
    const Start s = StartOnce();
    if (s.firstPictureMs < 0) {
      state.SkipWithError("a start drew no scene picture");
      return;
    }
    first.push_back(s.firstPictureMs);
    exec.push_back(s.execMs);
    state.SetIterationTime(s.firstPictureMs / 1000.0);
  }
  state.counters["first_picture_median_ms"] = Median(first);
  state.counters["exec_median_ms"] = Median(exec);
}
BENCHMARK(BM_ColdStartToFirstPicture)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
