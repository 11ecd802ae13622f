#pragma once
// Worker threads of a fractal. Each TCalcThread owns a private off-screen TFractal and computes
// one part of its owner's image (the whole image, the top and bottom halves, or the four
// quarters) from a TFracParams record. Between parts a worker sleeps on a condition variable;
// completion is published through an atomic busy flag (release on clear, acquire on read), so
// the worker's whole image is visible to the owner once it sees the flag cleared.
//
// TFractal::SetThreadCount replaces the workers; TFractal::Calculate calls
// CalculateWithWorkers when ThreadCount is not 0. Both live in CalcThread.cpp.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/FracParams.h"

namespace qv32 {

class TFractal;

class TCalcThread {
 public:
  // Creates the private fractal and starts the thread idle.
  TCalcThread();
  // Asks the thread to end, wakes it and joins it; the thread never touches the fractal again.
  ~TCalcThread();
  TCalcThread(const TCalcThread&) = delete;
  TCalcThread& operator=(const TCalcThread&) = delete;

  // Copies the record of the next part; only while the worker is idle. The palette the record
  // refers to must stay unchanged until the part is done.
  void SetParams(const TFracParams& params);
  [[nodiscard]] bool GetBusy() const;
  // true hands the part set by SetParams to the worker; false is for the worker's own use.
  void SetBusy(bool busy);
  // Blocks until the current part is done (returns at once when idle).
  void WaitUntilIdle() const;
  // The private fractal's buffer and its size in bytes; only while idle.
  std::int32_t GetResult(const std::uint8_t*& buffer) const;
  [[nodiscard]] const TFractal& Fractal() const { return *FFractal; }

 private:
  void Execute();

  std::unique_ptr<TFractal> FFractal;
  TFracParams FParams;
  std::atomic<bool> FBusy{false};
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FTerminate = false;  // guarded by FMutex
  std::thread FThread;      // last: started when everything above exists
};

// The worker branch of TFractal::Calculate, entered with ThreadCount 1, 2 or 4 after the work
// record and the floating-point environment are prepared: hands the parts to the workers,
// blocks until all are done and copies their images into fractal.Buffer. When the parts cannot
// cover the image exactly (an odd size, a part that is no whole number of blocks in the fast
// mode, a buffer laid out otherwise), the calling thread computes the whole image instead, as
// without workers. Returns false only when nothing was computed (a precision mode outside 0..2).
bool CalculateWithWorkers(TFractal& fractal);

// The calculation without workers: the fast block driver in precision mode 0, otherwise the
// selected kernel over the whole image; false for a precision mode outside 0..2 or a missing
// kernel (nothing computed).
bool CalculateInCallingThread(TFractal& fractal);

}  // namespace qv32
