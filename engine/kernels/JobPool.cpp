#include "engine/kernels/JobPool.h"

#include <algorithm>

namespace qv32::kernels {

JobPool::JobPool(std::int32_t helpers) {
  threads_.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
  for (std::int32_t i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

JobPool::~JobPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  threads_.clear();  // joins
}

JobPool& JobPool::Shared() {
  static JobPool pool([] {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<std::int32_t>(std::clamp(cores, 1u, 64u)) - 1;
  }());
  return pool;
}

// Takes the next job until none is left; `lock` holds the pool's mutex on entry and on return.
void JobPool::TakeJobs(std::unique_lock<std::mutex>& lock) {
  while (next_ < count_) {
    const std::int32_t i = next_++;
    lock.unlock();
    (*job_)(i);
    lock.lock();
  }
}

void JobPool::Work(std::int32_t index) {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (index < taking_) TakeJobs(lock);
    if (--pending_ == 0) finished_.notify_one();
  }
}

void JobPool::Run(std::int32_t count, std::int32_t helpers, const std::function<void(std::int32_t)>& job) {
  const std::int32_t taking = std::clamp(helpers, 0, Helpers());
  std::unique_lock run(runMutex_, std::try_to_lock);
  if (taking == 0 || count <= 1 || !run.owns_lock()) {
    for (std::int32_t i = 0; i < count; ++i) job(i);
    return;
  }
  std::unique_lock lock(mutex_);
  job_ = &job;
  count_ = count;
  next_ = 0;
  taking_ = taking;
  pending_ = Helpers();
  ++generation_;
  start_.notify_all();
  TakeJobs(lock);
  finished_.wait(lock, [&] { return pending_ == 0; });
  job_ = nullptr;
}

}  // namespace qv32::kernels
