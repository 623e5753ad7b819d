// The transfer pool (see curl_service.h).
#include "curl_service.h"

#include <boost/asio/post.hpp>
#include <exception>
#include <memory>
#include <stdexcept>

#include "plugin_kernel.h"

SService* SService::_singleton = nullptr;

namespace {

// A queued work that learns whether it ran: one the pool drops at its end tells its owner, so
// nothing waits for a transfer that will never run.
struct QueuedWork {
  boost::function<void()> work;
  boost::function<void()> dropped;
  bool ran = false;
  ~QueuedWork() {
    if (!ran && dropped) dropped();
  }
};

}  // namespace

SService::SService(int workers) : work(boost::asio::make_work_guard(io)) {
  for (int i = 0; i < workers; i++) {
    try {
      threads.create_thread([this] { io.run(); });
      started_++;
    } catch (const std::exception& e) {
      ww->MMechostr(16, "Curl Service error : %s", e.what());
    }
  }
}

SService::~SService() {
  io.stop();
  work.reset();
  threads.join_all();
}

SService* SService::GetInstance(int workers) {
  if (!_singleton) _singleton = new SService(workers);
  return _singleton;
}

void SService::Kill() {
  delete _singleton;
  _singleton = nullptr;
}

void SService::addWork(boost::function<void()> work, boost::function<void()> dropped) {
  if (started_ == 0) throw std::runtime_error("the pool has no worker thread");
  auto queued = std::make_shared<QueuedWork>();
  queued->work = std::move(work);
  queued->dropped = std::move(dropped);
  boost::asio::post(io, [queued] {
    queued->ran = true;
    queued->work();
  });
}
