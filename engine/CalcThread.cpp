// Worker threads: TCalcThread, TFractal::SetThreadCount and the worker branch of Calculate.
#include "engine/CalcThread.h"

#include "engine/kernels/FastBlocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "engine/Fractal.h"
#include "numerics/PixelFormats.h"

namespace qv32 {

// ---- TCalcThread ----

TCalcThread::TCalcThread()
    : FFractal(std::make_unique<TFractal>(TFractalKind::OffScreen, false, false)),
      FThread([this] { Execute(); }) {}

TCalcThread::~TCalcThread() {
  {
    const std::lock_guard lock(FMutex);
    FTerminate = true;
  }
  FWake.notify_one();
  FThread.join();
}

void TCalcThread::SetParams(const TFracParams& params) {
  const std::lock_guard lock(FMutex);
  FParams = params;
}

bool TCalcThread::GetBusy() const { return FBusy.load(std::memory_order_acquire); }

void TCalcThread::SetBusy(bool busy) {
  {
    // Under the lock so that the worker cannot miss the wake-up between its test and its wait.
    const std::lock_guard lock(FMutex);
    FBusy.store(busy, std::memory_order_release);
  }
  if (busy) {
    FWake.notify_one();
  } else {
    FBusy.notify_all();
  }
}

void TCalcThread::WaitUntilIdle() const {
  // Blocks in the kernel instead of spinning; the owner handles no messages meanwhile anyway.
  while (FBusy.load(std::memory_order_acquire)) FBusy.wait(true, std::memory_order_acquire);
}

std::int32_t TCalcThread::GetResult(const std::uint8_t*& buffer) const {
  buffer = FFractal->Buffer;
  return FFractal->BufferSize;
}

void TCalcThread::Execute() {
  // The workers already share the cores among themselves: their fast block runs stay on them.
  const kernels::ThreadLimit ownThreadOnly(1);
  for (;;) {
    TFracParams part;
    {
      std::unique_lock lock(FMutex);
      FWake.wait(lock, [this] { return FTerminate || FBusy.load(std::memory_order_relaxed); });
      if (FTerminate) return;
      part = FParams;
    }
    FFractal->SetParams(part);
    FFractal->SetThreadCount(0);  // a private fractal never has workers of its own
    FFractal->Calculate();
    FBusy.store(false, std::memory_order_release);
    FBusy.notify_all();
  }
}

// ---- TFractal::SetThreadCount ----

void TFractal::SetThreadCount(std::int32_t count) {
  // Only these counts split the image exactly into whole, halves or quarters.
  if (count != 0 && count != 1 && count != 2 && count != 4) return;
  if (count == ThreadCount) return;
  for (auto& worker : Threads) worker.reset();  // each joins its idle thread
  ThreadCount = count;
  for (std::int32_t i = 0; i < count; ++i) Threads[static_cast<std::size_t>(i)] = std::make_shared<TCalcThread>();
}

// ---- The worker branch of Calculate ----

namespace {

struct PartPlan {
  std::array<TFracParams, 4> parts{};
  std::int32_t count = 0;
};

// The window halved in the fractal's own numeric type: the top and bottom halves, then with four
// workers the left and right halves of each, in the order top-left, bottom-left, top-right,
// bottom-right.
PartPlan PlanParts(TFractal& fractal, std::int32_t count) {
  PartPlan plan;
  plan.count = count;
  TFracParams whole;
  fractal.GetParams(whole);
  // The owner's limit as a fixed one: a part would otherwise recompute the automatic limit from
  // its own window, where a rounding of the step could give another count than the owner's.
  if (fractal.MaxIter >= 1) whole.Iterations = fractal.MaxIter;
  if (count == 1) {
    plan.parts[0] = whole;
    return plan;
  }
  TFracParams top = whole;
  top.Height = whole.Height / 2;
  if (count == 4) top.Width = whole.Width / 2;
  TFracParams bottom = top;

  TFracNumber halfHeight = top.YT;
  fractal.NumSub(halfHeight, top.YB);
  fractal.NumHalf(halfHeight);
  fractal.NumAdd(top.YB, halfHeight);
  fractal.NumSub(bottom.YT, halfHeight);
  if (count == 2) {
    plan.parts[0] = top;
    plan.parts[1] = bottom;
    return plan;
  }
  TFracNumber halfWidth = top.XR;
  fractal.NumSub(halfWidth, top.XL);
  fractal.NumHalf(halfWidth);
  TFracParams topRight = top;
  TFracParams bottomRight = bottom;
  fractal.NumSub(top.XR, halfWidth);
  fractal.NumSub(bottom.XR, halfWidth);
  fractal.NumAdd(topRight.XL, halfWidth);
  fractal.NumAdd(bottomRight.XL, halfWidth);
  plan.parts = {top, bottom, topRight, bottomRight};
  return plan;
}

std::int32_t PixelBytesOf(const TFractal& fractal) {
  std::int32_t bytes = 0;
  RowPadding(fractal.ColorMode, fractal.Width, &bytes);
  return bytes;
}

// The parts cover the image exactly only when the halves are whole and each worker keeps its
// part's size (its own rounding to the block in the fast mode would grow it); otherwise the
// last row or column would keep stale pixels, or a part would not fit its place.
bool PartsCoverImage(const TFractal& fractal, std::int32_t count) {
  if (fractal.Buffer == nullptr || fractal.Width <= 0 || fractal.Height <= 0) return false;
  if (fractal.BufferSize != RowBytes(fractal.ColorMode, fractal.Width) * fractal.Height) return false;
  const bool splitRows = count >= 2;
  const bool splitColumns = count == 4;
  if (splitRows && fractal.Height % 2 != 0) return false;
  if (splitColumns && fractal.Width % 2 != 0) return false;
  if (fractal.PrecisionMode == 0) {
    if (fractal.BlockSize <= 0) return false;
    const std::int32_t partWidth = splitColumns ? fractal.Width / 2 : fractal.Width;
    const std::int32_t partHeight = splitRows ? fractal.Height / 2 : fractal.Height;
    if (partWidth % fractal.BlockSize != 0 || partHeight % fractal.BlockSize != 0) return false;
  }
  return true;
}

// The worker computed exactly the part it was given, in the owner's pixel layout.
bool ResultFits(const TFractal& owner, const TCalcThread& worker, const TFracParams& part) {
  const TFractal& own = worker.Fractal();
  return own.Buffer != nullptr && own.Width == part.Width && own.Height == part.Height &&
         PixelBytesOf(own) == PixelBytesOf(owner) && own.BufferSize == RowBytes(own.ColorMode, own.Width) * own.Height;
}

// Copies a part's rows into the owner's buffer at the part's place.
void CollectPart(TFractal& owner, const TCalcThread& worker, const TFracParams& part, std::int32_t index,
                 std::int32_t count) {
  const std::uint8_t* source = nullptr;
  const std::int32_t sourceSize = worker.GetResult(source);
  const auto ownerRow = static_cast<std::size_t>(owner.BufferSize / owner.Height);
  const auto partRow = static_cast<std::size_t>(sourceSize / part.Height);
  const auto pixelBytes = static_cast<std::size_t>(PixelBytesOf(owner));
  const bool lowerHalf = count >= 2 && index % 2 == 1;
  const bool rightHalf = count == 4 && index >= 2;
  std::uint8_t* destination = owner.Buffer + (lowerHalf ? static_cast<std::size_t>(part.Height) * ownerRow : 0) +
                              (rightHalf ? static_cast<std::size_t>(part.Width) * pixelBytes : 0);
  if (count < 4) {
    // Full-width parts share the owner's row layout: one block copy.
    std::memcpy(destination, source, static_cast<std::size_t>(sourceSize));
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(part.Width) * pixelBytes;
  for (std::int32_t y = 0; y < part.Height; ++y) {
    std::memcpy(destination, source, rowBytes);
    destination += ownerRow;
    source += partRow;
  }
}

}  // namespace

bool CalculateInCallingThread(TFractal& fractal) {
  // As Calculate without workers: every numeric type has its fast block driver.
  if (fractal.PrecisionMode == 0) {
    fractal.CalcFastBlocks();
    return true;
  }
  if (fractal.PrecisionMode > 2 || fractal.Kernel == nullptr) return false;
  fractal.CallKernel();
  return true;
}

bool CalculateWithWorkers(TFractal& fractal) {
  const std::int32_t count = fractal.ThreadCount;
  if (fractal.PrecisionMode > 2) return false;
  const bool haveWorkers = (count == 1 || count == 2 || count == 4) &&
                           std::all_of(fractal.Threads.begin(), fractal.Threads.begin() + count,
                                       [](const auto& worker) { return worker != nullptr; });
  if (!haveWorkers || !PartsCoverImage(fractal, count)) return CalculateInCallingThread(fractal);

  const PartPlan plan = PlanParts(fractal, count);
  const auto workers = std::span(fractal.Threads).first(static_cast<std::size_t>(count));
  const auto parts = std::span(plan.parts).first(workers.size());
  // A worker refuses a record its fractal cannot hold, and would then leave a stale image.
  if (!std::all_of(parts.begin(), parts.end(), IsValidRecord)) return CalculateInCallingThread(fractal);

  for (std::size_t i = 0; i < workers.size(); ++i) workers[i]->SetParams(parts[i]);
  for (const auto& worker : workers) worker->SetBusy(true);
  for (const auto& worker : workers) worker->WaitUntilIdle();

  for (std::size_t i = 0; i < workers.size(); ++i) {
    if (!ResultFits(fractal, *workers[i], parts[i])) return CalculateInCallingThread(fractal);
  }
  fractal.OptimCount = 0;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    CollectPart(fractal, *workers[i], parts[i], static_cast<std::int32_t>(i), count);
    fractal.OptimCount += workers[i]->Fractal().OptimCount;
  }
  return true;
}

}  // namespace qv32
