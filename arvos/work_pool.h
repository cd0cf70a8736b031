// A few threads of their own for work that may take a while, such as a module's trial, so that
// the thread that asks for it (a display's) goes on meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace arvos {

class WorkPool {
 public:
  // At most `threads` jobs run at once; the threads are started as work comes.
  explicit WorkPool(unsigned threads);
  // Drops the jobs not yet started and waits for those under way.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Runs `job` on one of the pool's threads, after the jobs posted before it have started.
  void Post(std::function<void()> job);

 private:
  void Serve();

  const unsigned most_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  unsigned idle_ = 0;
  bool stopping_ = false;
};

}  // namespace arvos
