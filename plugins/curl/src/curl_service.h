// The process-wide pool of worker threads that run HTTP transfers: one io_context kept running by a
// work guard. Only the VM thread makes, feeds and stops it.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

class SService {
 public:
  static constexpr int WORKERS = 4;

  // The pool, made on the first call with `workers` threads (later calls return it as it is).
  static SService* GetInstance(int workers = WORKERS);
  // Stops and frees the pool: running works finish, queued ones never run (their `dropped` runs
  // instead, on the calling thread). A later GetInstance makes a new pool.
  static void Kill();

  // Queues `work` for any idle worker. Throws std::runtime_error when no worker would ever run it.
  void addWork(boost::function<void()> work, boost::function<void()> dropped);
  int workers() const { return started_; }

 private:
  explicit SService(int workers);
  ~SService();

  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  boost::thread_group threads;
  int started_ = 0;
  static SService* _singleton;
};
