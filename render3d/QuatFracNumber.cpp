/*
 * Moves one real value between the 16-byte number slot and native floating types. Single and
 * Double are copied bytewise into the first 4 or 8 bytes, and Extended goes through the platform's
 * extended load and store. QuatNumberToFloat widens a slot of any numeric type to long double.
 * QuatFloatToNumber narrows a long double back, clamping finite values that would round to
 * infinity. Bytes past the type's width stay zero because the slot starts value-initialised.
 */
#include "render3d/QuatFracNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "numerics/Globals.h"
#include "platform/ByteIO.h"

namespace qv32 {

template <>
float QuatLoad<float>(const TQuatNumber& slot) {
  float v = 0;
  // memcpy rather than a pointer cast keeps the read well defined whatever the byte array's
  // alignment.
  std::memcpy(&v, slot.bytes.data(), sizeof v);
  return v;
}
template <>
double QuatLoad<double>(const TQuatNumber& slot) {
  double v = 0;
  std::memcpy(&v, slot.bytes.data(), sizeof v);
  return v;
}
template <>
long double QuatLoad<long double>(const TQuatNumber& slot) {
  return platform::loadExtended(slot.bytes.data());
}

template <>
void QuatStore<float>(TQuatNumber& slot, float value) {
  std::memcpy(slot.bytes.data(), &value, sizeof value);
}
template <>
void QuatStore<double>(TQuatNumber& slot, double value) {
  std::memcpy(slot.bytes.data(), &value, sizeof value);
}
template <>
void QuatStore<long double>(TQuatNumber& slot, long double value) {
  platform::storeExtended(value, slot.bytes.data());
}

long double QuatNumberToFloat(const TQuatNumber& slot, std::int32_t numericType) {
  switch (numericType) {
    case kQuatSingle: return QuatLoad<float>(slot);
    case kQuatDouble: return QuatLoad<double>(slot);
    case kQuatExtended: return QuatLoad<long double>(slot);
    default: return 0.0L;
  }
}

namespace {

// The first magnitude that rounds to infinity in T: its largest value plus half its last step.
template <typename T>
long double OverflowBound() {
  const T top = std::numeric_limits<T>::max();
  // For float, top is 2^128 - 2^104 and the step below it is 2^104, so the bound is 2^128 - 2^103.
  const long double halfStep = (static_cast<long double>(top) - static_cast<long double>(std::nextafter(top, T{0}))) / 2;
  return static_cast<long double>(top) + halfStep;
}

template <typename T>
T Narrow(long double value, long double largest) {
  // Infinities and NaN pass through the cast unchanged; only finite magnitudes at or past the
  // bound take `largest`, whatever their sign.
  if (std::isfinite(value) && std::fabs(value) >= OverflowBound<T>()) return static_cast<T>(largest);
  return static_cast<T>(value);
}

}  // namespace

TQuatNumber QuatFloatToNumber(long double value, std::int32_t numericType) {
  TQuatNumber slot;
  switch (numericType) {
    case kQuatSingle: QuatStore<float>(slot, Narrow<float>(value, ExtendedMaxima[0])); break;
    case kQuatDouble: QuatStore<double>(slot, Narrow<double>(value, ExtendedMaxima[1])); break;
    // No narrowing is needed, since long double is already the working width.
    case kQuatExtended: QuatStore<long double>(slot, value); break;
    default: break;
  }
  // An unknown type returns the untouched slot, all 16 bytes zero.
  return slot;
}

}  // namespace qv32
