#pragma once
// A small pool of threads that run the independent parts of one calculation beside the calling
// thread. Starting threads for every image costs more than a small image takes to compute, so
// the threads are made once and wait between runs. The program has one such pool (Shared); the
// 2D fast blocks, the relief renderer and the quaternion volumes all draw on it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace qv32::kernels {

class JobPool {
 public:
  explicit JobPool(std::int32_t helpers);
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // Runs job(0) .. job(count - 1), each once, on the calling thread and at most `helpers` of the
  // pool's threads; returns when all are done. Each of the ascending `barriers` starts a phase:
  // job b and the jobs after it start only once every job before b has ended. A run asked for
  // while another is under way (from another thread) runs on its calling thread alone, in order.
  void Run(std::int32_t count, std::int32_t helpers, const std::function<void(std::int32_t)>& job,
           std::span<const std::int32_t> barriers = {});

  [[nodiscard]] std::int32_t Helpers() const { return static_cast<std::int32_t>(threads_.size()); }

  // The program's pool: one thread per further core, made on first use.
  static JobPool& Shared();

 private:
  void Work();
  void TakeJobs(std::unique_lock<std::mutex>& lock);
  [[nodiscard]] std::int32_t PhaseStart(std::int32_t job) const;
  void AwaitJobsBefore(std::int32_t job, std::unique_lock<std::mutex>& lock);

  std::mutex runMutex_;  // one run at a time
  std::mutex mutex_;     // guards everything below
  std::condition_variable start_;
  std::condition_variable finished_;
  std::condition_variable phaseEnded_;
  // Read without the mutex by threads that wait awake, written with it held.
  std::atomic<std::uint64_t> generation_ = 0;
  bool stopping_ = false;
  const std::function<void(std::int32_t)>* job_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t next_ = 0;
  std::int32_t done_ = 0;  // jobs of this run that have ended
  std::span<const std::int32_t> barriers_;
  std::int32_t taking_ = 0;  // pool threads this run may use
  std::int32_t joined_ = 0;  // pool threads that have joined this run
  std::atomic<std::int32_t> active_ = 0;  // pool threads taking jobs of this run now
  std::vector<std::jthread> threads_;
};

// The threads a calculation started on the calling thread may use: one per core (at most 64),
// fewer inside a ThreadLimit scope, and 1 inside a job of the pool (the pool is busy with the run
// the job belongs to). 1 means the calling thread alone.
std::int32_t AvailableThreads();

// Limits the threads that calculations started on the calling thread use, for the scope's
// lifetime. ThreadLimit(1) makes them sequential: a worker thread that already runs beside the
// others passes it, and so do the tests that compare parallel with sequential results.
class ThreadLimit {
 public:
  explicit ThreadLimit(std::int32_t threads);
  ~ThreadLimit();
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;

 private:
  std::int32_t previous_;
};

// For tests: proves that a caller does not rely on the order in which the pool takes the jobs of
// a phase. For the scope's lifetime every run started on the calling thread (JobPool::Run,
// RunJobs, RunRowBands) runs there alone, phase after phase, each phase whole and from its last
// job to its first: an order the pool may take on a busy machine, made certain. A caller that
// keeps its barriers gives the same result under it; one that lost a barrier, or whose jobs of a
// phase depend on each other, does not. AvailableThreads() is left as it is, so callers cut their
// work as for the pool; jobs of a run for more than one thread run as on a pool thread (one
// thread for runs inside them). Inside a ThreadLimit(1) the runs stay on the calling thread and
// are reversed all the same.
class ReversedJobOrder {
 public:
  ReversedJobOrder();
  ~ReversedJobOrder();
  ReversedJobOrder(const ReversedJobOrder&) = delete;
  ReversedJobOrder& operator=(const ReversedJobOrder&) = delete;

 private:
  bool previous_;
};

// Runs job(0) .. job(count - 1), each once, on up to `threads` threads of the shared pool (the
// calling thread among them), every job in the x87 calculation state; `barriers` start phases as
// in JobPool::Run. threads <= 1 runs them in order (reversed by phase inside ReversedJobOrder) on
// the calling thread without touching the pool. Work with several steps that depend on each
// other goes into one run with barriers: each run wakes the pool's threads once.
void RunJobs(std::int32_t count, std::int32_t threads, const std::function<void(std::int32_t)>& job,
             std::span<const std::int32_t> barriers = {});

// Splits rows first .. end - 1 into bands of consecutive rows and runs band(bandFirst, bandEnd)
// for each on up to AvailableThreads() threads. With one thread it is one band, the whole range.
void RunRowBands(std::int32_t first, std::int32_t end,
                 const std::function<void(std::int32_t bandFirst, std::int32_t bandEnd)>& band);

}  // namespace qv32::kernels
