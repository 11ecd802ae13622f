#pragma once
// Element buffers of the relief renderer and the quaternion engine: TMem with its two shapes,
// the plane T2DMem and the volume T3DMem, and their run-length codes.
#include <cstdint>
#include <span>

#include "render3d/Mem.h"
#include "render3d/Mem2D.h"
#include "render3d/Mem3D.h"
#include "render3d/RunLength.h"

namespace qv32 {

// A byte string holding a copy of the bytes.
inline TByteString BytesToString(std::span<const std::uint8_t> bytes) { return TByteString(bytes.begin(), bytes.end()); }

}  // namespace qv32
