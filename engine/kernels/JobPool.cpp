#include "engine/kernels/JobPool.h"

#include <algorithm>
#include <chrono>

#include "platform/SystemQuery.h"
#include "platform/X87.h"

namespace qv32::kernels {

namespace {

// Waking a sleeping thread costs tens of microseconds, as much as a frame of the zoom animation
// spends between two of its runs. So a pool thread that waits for a run, and the caller that
// waits for the end of one, first stay awake this long; an idle program's threads are all asleep
// after it.
constexpr std::chrono::microseconds kAwakeWait{250};

// Waits awake, giving way to other threads, until ready() or kAwakeWait has passed; then the
// caller waits asleep on its condition variable.
template <typename Ready>
void WaitAwake(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kAwakeWait;
  while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// More bands than threads even out rows of unequal cost (the set's interior against the
// background) without the overhead of one job per row.
constexpr std::int32_t kBandsPerThread = 4;

// The cores the process may use, not the machine's: more threads than that only take turns.
std::int32_t MachineThreads() { return std::min(platform::usableProcessorCount(), 64); }

// 0: no limit set on this thread.
thread_local std::int32_t threadLimit = 0;
// Set while the thread runs a job of RunJobs: a run started inside a job runs on its thread,
// since the pool's threads are busy with the outer run anyway.
thread_local bool insideJob = false;
// Set inside a ReversedJobOrder scope.
thread_local bool reversedJobOrder = false;

// Runs every job on the calling thread: in order, or inside a ReversedJobOrder scope phase after
// phase, each phase from its last job to its first.
void RunOnCallingThread(std::int32_t count, std::span<const std::int32_t> barriers,
                        const std::function<void(std::int32_t)>& job) {
  if (!reversedJobOrder) {
    for (std::int32_t i = 0; i < count; ++i) job(i);
    return;
  }
  std::int32_t phaseStart = 0;
  const auto runPhaseBackwards = [&](std::int32_t phaseEnd) {
    for (std::int32_t i = phaseEnd - 1; i >= phaseStart; --i) job(i);
    phaseStart = std::max(phaseStart, phaseEnd);
  };
  for (const std::int32_t barrier : barriers) runPhaseBackwards(std::min(barrier, count));
  runPhaseBackwards(count);
}

}  // namespace

JobPool::JobPool(std::int32_t helpers) {
  threads_.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
  for (std::int32_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { Work(); });
}

JobPool::~JobPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    ++generation_;  // ends the awake waits at once
  }
  start_.notify_all();
  threads_.clear();  // joins
}

JobPool& JobPool::Shared() {
  static JobPool pool(MachineThreads() - 1);
  return pool;
}

// Takes the next job until none is left; `lock` holds the pool's mutex on entry and on return.
// Jobs are taken in order, so a job that waits for its phase waits only for jobs already taken,
// and those never wait for a later one.
void JobPool::TakeJobs(std::unique_lock<std::mutex>& lock) {
  while (next_ < count_) {
    const std::int32_t i = next_;
    if (const std::int32_t start = PhaseStart(i); done_ < start) {
      AwaitJobsBefore(start, lock);
      continue;
    }
    ++next_;
    lock.unlock();
    (*job_)(i);
    lock.lock();
    if (std::ranges::find(barriers_, ++done_) != barriers_.end()) phaseEnded_.notify_all();
  }
}

// The first job of the phase that `job` belongs to.
std::int32_t JobPool::PhaseStart(std::int32_t job) const {
  std::int32_t start = 0;
  for (const std::int32_t barrier : barriers_) {
    if (barrier <= job) start = barrier;
  }
  return start;
}

// Waits asleep: a phase ends with its slowest job, often later than an awake wait lasts, and
// threads waiting awake would take the cores of those still working on a busy machine.
void JobPool::AwaitJobsBefore(std::int32_t job, std::unique_lock<std::mutex>& lock) {
  phaseEnded_.wait(lock, [&] { return done_ >= job; });
}

// A pool thread joins a run only while the run has jobs left and room for it. A run waits for
// the threads that joined, never for one that has not woken yet: on a busy machine a thread
// may wake long after the others have done the run's work, and then finds nothing to do.
void JobPool::Work() {
  std::uint64_t seen = 0;
  for (;;) {
    WaitAwake([&] { return generation_.load(std::memory_order_relaxed) != seen; });
    std::unique_lock lock(mutex_);
    start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (joined_ >= taking_ || next_ >= count_) continue;
    ++joined_;
    ++active_;
    TakeJobs(lock);
    if (--active_ == 0) finished_.notify_one();
  }
}

void JobPool::Run(std::int32_t count, std::int32_t helpers, const std::function<void(std::int32_t)>& job,
                  std::span<const std::int32_t> barriers) {
  const std::int32_t taking = std::clamp(helpers, 0, Helpers());
  if (reversedJobOrder) {
    RunOnCallingThread(count, barriers, job);
    return;
  }
  std::unique_lock run(runMutex_, std::try_to_lock);
  if (taking == 0 || count <= 1 || !run.owns_lock()) {
    RunOnCallingThread(count, barriers, job);
    return;
  }
  std::unique_lock lock(mutex_);
  job_ = &job;
  count_ = count;
  next_ = 0;
  done_ = 0;
  barriers_ = barriers;
  taking_ = std::min(taking, count - 1);
  joined_ = 0;
  active_ = 0;
  ++generation_;
  if (taking_ == Helpers()) {
    start_.notify_all();
  } else {
    for (std::int32_t i = 0; i < taking_; ++i) start_.notify_one();
  }
  TakeJobs(lock);
  // Every job has been taken: only those still running on a pool thread are waited for, and no
  // thread joins any more, so active_ only falls.
  lock.unlock();
  WaitAwake([&] { return active_.load(std::memory_order_relaxed) == 0; });
  lock.lock();
  finished_.wait(lock, [&] { return active_ == 0; });
  job_ = nullptr;
  barriers_ = {};
}

std::int32_t AvailableThreads() {
  if (insideJob) return 1;
  const std::int32_t all = MachineThreads();
  return threadLimit > 0 ? std::min(all, threadLimit) : all;
}

ThreadLimit::ThreadLimit(std::int32_t threads) : previous_(threadLimit) { threadLimit = std::max(threads, 1); }

ThreadLimit::~ThreadLimit() { threadLimit = previous_; }

ReversedJobOrder::ReversedJobOrder() : previous_(reversedJobOrder) { reversedJobOrder = true; }

ReversedJobOrder::~ReversedJobOrder() { reversedJobOrder = previous_; }

void RunJobs(std::int32_t count, std::int32_t threads, const std::function<void(std::int32_t)>& job,
             std::span<const std::int32_t> barriers) {
  // The pool's threads are made only when a run goes to them.
  if (threads <= 1 || count <= 1 || insideJob) {
    RunOnCallingThread(count, barriers, job);
    return;
  }
  const std::function<void(std::int32_t)> poolJob = [&job](std::int32_t i) {
    const platform::X87CalcScope x87;
    const bool outer = insideJob;
    insideJob = true;
    job(i);
    insideJob = outer;
  };
  if (reversedJobOrder) {
    RunOnCallingThread(count, barriers, poolJob);
    return;
  }
  JobPool::Shared().Run(count, threads - 1, poolJob, barriers);
}

void RunRowBands(std::int32_t first, std::int32_t end,
                 const std::function<void(std::int32_t bandFirst, std::int32_t bandEnd)>& band) {
  const std::int32_t rows = end - first;
  if (rows <= 0) return;
  const std::int32_t threads = AvailableThreads();
  const std::int32_t bands = threads <= 1 ? 1 : std::min(rows, threads * kBandsPerThread);
  RunJobs(bands, threads, [&](std::int32_t b) {
    const auto from = static_cast<std::int32_t>(first + static_cast<std::int64_t>(rows) * b / bands);
    const auto to = static_cast<std::int32_t>(first + static_cast<std::int64_t>(rows) * (b + 1) / bands);
    band(from, to);
  });
}

}  // namespace qv32::kernels
