#pragma once
// The level world's two pipelines as tables: the one definition of which systems run in a
// level and in what order, and where each one-frame type is stripped. The level's start-up
// adds every row; test harnesses and benchmarks add a named subset of the same rows, with
// their own probe systems placed before or after named rows.
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/Systems.h"

namespace Client {

// The subsystem a row belongs to: the folder of its system or of its one-frame type.
enum class PipelineArea { Frame, Match, Runners, Opponents, Levels, Wallet, Hats, Screens, Ads, Analytics, Sound };

// One entry of a pipeline table.
struct PipelineRow {
  enum class Kind {
    System,  // adds the system named `name`
    Strip,   // registers the one-frame type named `name` here: every run strips it at this point
  };
  Kind kind;
  std::string_view name;
  PipelineArea area;
  void (*add)(engine::ecs::Systems&);
};

// The level's update pipeline, run once per rendered frame, in order.
std::span<const PipelineRow> LevelUpdateRows();
// The level's fixed-update pipeline, run once per physics step.
std::span<const PipelineRow> LevelFixedUpdateRows();

// Adds every row of `rows`, in order.
void AddPipelineRows(engine::ecs::Systems& systems, std::span<const PipelineRow> rows);

// Which rows of a table a subset keeps.
using PipelineRowFilter = std::function<bool(const PipelineRow&)>;
// Rows of the given subsystems.
PipelineRowFilter RowsOf(std::initializer_list<PipelineArea> areas);
// Rows of the given names (system class names or one-frame type names).
PipelineRowFilter RowsNamed(std::vector<std::string> names);
// The strip rows of the given subsystems.
PipelineRowFilter StripsOf(std::initializer_list<PipelineArea> areas);
// Rows that either filter keeps; rows that `keep` keeps unless `drop` names them.
PipelineRowFilter operator|(PipelineRowFilter a, PipelineRowFilter b);
PipelineRowFilter Except(PipelineRowFilter keep, PipelineRowFilter drop);

// A named subset of a pipeline table, in table order, with extra systems (test probes,
// benchmark stopwatches) placed before or after named rows. A placement refers to a row of
// the whole table, kept or not, so a probe stays where the game would have that row.
class PipelineSubset {
 public:
  using Adder = std::function<void(engine::ecs::Systems&)>;

  explicit PipelineSubset(PipelineRowFilter keep, std::span<const PipelineRow> table = LevelUpdateRows());
  PipelineSubset& Before(std::string_view row, Adder add);
  PipelineSubset& After(std::string_view row, Adder add);
  // Adds the kept rows and the placed systems. A placement naming a row the table does not
  // have is a fault of the harness: it throws std::invalid_argument before adding anything.
  void AddTo(engine::ecs::Systems& systems) const;

 private:
  struct Placement {
    std::string row;
    bool before;
    Adder add;
  };
  PipelineRowFilter keep_;
  std::span<const PipelineRow> table_;
  std::vector<Placement> placements_;
};

}  // namespace Client
