#pragma once

namespace Client {

// A request to write the save file now, on an entity of its own. GameSaveSystem removes
// it once the save is written.
struct GameSaveCmd {};

}  // namespace Client
