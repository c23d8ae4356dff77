#pragma once
#include <string>
#include <vector>

namespace Client {

// Builds the scene that stands in for a level the checker refused: its messages on screen
// and a BACK button to `backLevel` at `backPosition` of the level sequence (no button when
// no level plays). The root object "RefusedLevel" carries the RefusedLevelView.
void BuildRefusedLevelScene(const std::string& level, const std::vector<std::string>& messages,
                            const std::string& backLevel, int backPosition);

// Shows the problems of a broken edit over the level that plays on: the root object
// "LevelFileProblems" of the active scene, replaced by each call; it goes with the scene.
void ShowLevelFileProblems(const std::string& title, const std::vector<std::string>& messages);

}  // namespace Client
