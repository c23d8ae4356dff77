#pragma once

namespace Client {

// The interface's small icons, painted by code and registered as sprites once per process:
// "icon_gear" (settings), "icon_block" (a block of the stack), "icon_stair" (a stair or
// ledge to climb) and "icon_coin".
namespace IconPictures {

constexpr int kSize = 96;

void Register();

}  // namespace IconPictures
}  // namespace Client
