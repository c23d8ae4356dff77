#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Client {

// `floodtower balance`: plays every chosen level with every seed headless, one child
// process of the game per match (as many at once as --jobs, by default one per core), and
// writes OUT/balance.json and OUT/balance.png. The matches keep their progress in a
// throwaway folder (or under --data-dir), never in the player's save.
struct BalanceOptions {
  int firstLevel = 1;  // --levels A-B, 1-based positions in the level sequence
  int lastLevel = 0;   // 0: up to the last level
  int seeds = 30;      // --seeds N: seeds 1..N
  std::string bot = "casual";
  std::string outDir = "balance";
  int jobs = 0;              // --jobs N; 0: one per core
  std::string dataDir;       // --data-dir DIR: the matches' save folders go under it
  float maxSeconds = 300;    // --max-seconds T: a match still running then counts as unfinished
  std::string game;          // the game binary (default: this process's own)
  bool help = false;         // --help / -h: print the usage and play nothing
};

// Parses the arguments after "balance"; nullopt with `error` set on a bad one.
std::optional<BalanceOptions> ParseBalanceOptions(const std::vector<std::string>& args, std::string& error);

// Runs the balance; the exit code (0 done, 1 a failure, 2 bad arguments).
int RunBalance(const std::vector<std::string>& args);
int RunBalance(const BalanceOptions& options);

}  // namespace Client
