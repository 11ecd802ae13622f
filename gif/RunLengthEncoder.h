#pragma once
// Run-length coding in GIF's LZW format: only single pixels and codes for runs of one repeated
// pixel are sent. The decoder grows its table from them exactly as for any LZW stream, so the
// run code for n pixels is simply the table entry the decoder made n - 1 codes after a clear;
// clear codes come early enough to keep the code width small.
#include <cstdint>

#include "gif/LzwEncoder.h"

namespace qv32::gif {

class TRLEEncoder final : public TGifEncoder {
 public:
  // Codes needed for a run of `count` pixels when runs of 1, 2, ..., n pixels can be built up
  // one code each (the last code may be shorter).
  [[nodiscard]] static std::int64_t TriangleCost(std::int64_t count, std::int64_t n);
  [[nodiscard]] static std::int64_t ISqrt(std::int64_t x);

 protected:
  void Clear() override;
  void DoCompress() override;

 private:
  void SendPlain(int code);
  [[nodiscard]] int RunCode(std::int64_t length) const { return BaseCode + static_cast<int>(length) - 2; }
  void FlushRun(std::int64_t count);
  void FlushFromClear(std::int64_t count);
  void FlushClearOrRepeat(std::int64_t count);
  void FlushWithTable(std::int64_t count);
  void RestoreClearLimit();

  int MaxCodes = 0;  // codes that may follow a clear before the decoder's table is full
  int BumpInit = 0;
  int ClearInit = 0;
  int RunPixel = -1;
  std::int64_t RunTableMax = 0;  // longest run of RunTablePixel the decoder's table holds
  int RunTablePixel = -1;
  int CodeCount = 0;  // codes since the last clear
  int ClearLimit = 0;
  int BumpLimit = 0;
};

}  // namespace qv32::gif
