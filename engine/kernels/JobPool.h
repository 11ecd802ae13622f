#pragma once
// A small pool of threads that run the independent parts of one calculation beside the calling
// thread. Starting threads for every image costs more than a small image takes to compute, so
// the threads are made once and wait between runs.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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
  // pool's threads; returns when all are done. A run asked for while another is under way (from
  // another thread) runs on its calling thread alone.
  void Run(std::int32_t count, std::int32_t helpers, const std::function<void(std::int32_t)>& job);

  [[nodiscard]] std::int32_t Helpers() const { return static_cast<std::int32_t>(threads_.size()); }

  // The pool the fast block calculations share: one thread per further core, made on first use.
  static JobPool& Shared();

 private:
  void Work(std::int32_t index);
  void TakeJobs(std::unique_lock<std::mutex>& lock);

  std::mutex runMutex_;  // one run at a time
  std::mutex mutex_;     // guards everything below
  std::condition_variable start_;
  std::condition_variable finished_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  const std::function<void(std::int32_t)>* job_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t next_ = 0;
  std::int32_t taking_ = 0;   // threads of this run that take jobs
  std::int32_t pending_ = 0;  // pool threads that have not yet finished this run
  std::vector<std::jthread> threads_;
};

}  // namespace qv32::kernels
