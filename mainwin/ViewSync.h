#pragma once
// The bits of TMainForm::SyncViews: what of the main fractal the view fractals (preview, search,
// Julia, 3D source; the palette also the type preview and history) take over.
#include <cstdint>

namespace qv32 {

using TViewSyncMask = std::int32_t;

inline constexpr TViewSyncMask kSyncClearBoxes = 1;  // every view box to the window's colour
inline constexpr TViewSyncMask kSyncPalette = 2;
inline constexpr TViewSyncMask kSyncFractalType = 4;
inline constexpr TViewSyncMask kSyncNumericType = 8;
inline constexpr TViewSyncMask kSyncColorSetMode = 16;
inline constexpr TViewSyncMask kSyncJulia = 32;  // constant and flag; the Julia view keeps its own flag
inline constexpr TViewSyncMask kSyncIterations = 64;
inline constexpr TViewSyncMask kSyncAspectBox = 128;  // the view box's rectangle follows the main proportions
inline constexpr TViewSyncMask kSyncLimit = 256;
inline constexpr TViewSyncMask kSyncAll = 511;
inline constexpr TViewSyncMask kSyncAllButClearing = kSyncAll & ~kSyncClearBoxes;

}  // namespace qv32
