/*
 * Hands the material on to MaterialLook for the block's own object.
 */
#include "runners/BlockView.h"

#include "runners/MaterialLook.h"

namespace Client {

void BlockView::SetMaterial(const MaterialAsset& material) { MaterialLook::ApplyTo(gameObject(), material); }

}  // namespace Client
