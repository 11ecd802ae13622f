#pragma once
// The voxel classes of the quaternion volume: the top two bits of a voxel byte.
#include <cstdint>

namespace qv32 {

inline constexpr std::uint8_t kVoxelEmpty = 0x00;
inline constexpr std::uint8_t kVoxelSurface = 0x40;
inline constexpr std::uint8_t kVoxelInterior = 0x80;
inline constexpr std::uint8_t kVoxelHalo = 0xC0;

constexpr std::uint8_t VoxelClass(std::uint8_t value) { return static_cast<std::uint8_t>(value >> 6); }

}  // namespace qv32
