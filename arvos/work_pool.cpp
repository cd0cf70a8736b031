#include "arvos/work_pool.h"

#include <pthread.h>

#include <utility>

namespace arvos {

WorkPool::WorkPool(unsigned threads) : most_(threads) {}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkPool::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    if (idle_ == 0 && threads_.size() < most_) threads_.emplace_back([this] { Serve(); });
  }
  ready_.notify_one();
}

void WorkPool::Serve() {
  // A thread takes the name of the one that made it: a pool started from a display's thread
  // would pass for that display in the benchmarks, which find each display's thread by name.
  ::pthread_setname_np(::pthread_self(), "arvos-work");
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (stopping_) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace arvos
