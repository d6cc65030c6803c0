// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pictures/PictureWorker.h"

#include <QCoreApplication>
#include <deque>
#include <thread>
#include <utility>

namespace velmora::kit {

namespace {

class Worker {
 public:
  static Worker& Instance() {
    // Never destroyed: the thread is ended with the Qt application, before static
    // objects go, so that no preparation outlives what it uses.
    static Worker* worker = new Worker();
    return *worker;
  }

  void Post(std::shared_ptr<PictureJob> job) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    if (!thread_.joinable()) {
      stopping_ = false;
      thread_ = std::thread([this] { Loop(); });
      qAddPostRoutine([] { Instance().Stop(); });
    }
    wake_.notify_one();
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      for (const auto& job : queue_) job->Cancel();
      queue_.clear();
      if (current_) current_->Cancel();
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Loop() {
    // The worker keeps the ordinary priority: a flash may wait for the preparation under way,
    // and a worker that took a processor only when nothing else wanted one would never finish
    // on a busy machine, holding the window's thread with it.
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      current_ = std::move(queue_.front());
      queue_.pop_front();
      const std::shared_ptr<PictureJob> job = current_;
      lock.unlock();
      job->Run();
      lock.lock();
      current_.reset();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<PictureJob>> queue_;
  std::shared_ptr<PictureJob> current_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

PictureJob::PictureJob(std::string path, QSize area, PreparedPicture::Options options,
                       std::function<void(std::shared_ptr<PictureJob>)> deliver)
    : path_(std::move(path)),
      area_(area),
      options_(std::move(options)),
      deliver_(std::move(deliver)) {
  options_.stop = &stop_;
}

void PictureJob::Run() {
  {
    const std::lock_guard lock(mutex_);
    if (done_ || running_) return;
    running_ = true;
  }
  Execute();
}

void PictureJob::Execute() {
  std::optional<PreparedPicture> result;
  if (!stop_.load()) result = PreparedPicture::TryPrepare(path_, area_, options_);
  const std::lock_guard lock(mutex_);
  result_ = std::move(result);
  done_ = true;
  ended_.notify_all();
  if (!cancelled_ && deliver_) deliver_(shared_from_this());
}

std::optional<PreparedPicture> PictureJob::Wait() {
  std::unique_lock lock(mutex_);
  if (!done_ && !running_) {
    // Not reached by the worker yet: run here rather than wait behind other jobs.
    // The worker, reaching it later, finds it done.
    running_ = true;
    cancelled_ = true;  // the result is taken here, not delivered
    lock.unlock();
    Execute();
    lock.lock();
  }
  ended_.wait(lock, [this] { return done_; });
  lock.unlock();
  return Take();
}

std::optional<PreparedPicture> PictureJob::Take() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;  // taken: nothing is delivered after this
  std::optional<PreparedPicture> result = std::move(result_);
  result_.reset();
  if (result && result->Stopped()) return std::nullopt;
  return result;
}

void PictureJob::Cancel() {
  stop_.store(true);
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  result_.reset();
}

void PostPictureJob(std::shared_ptr<PictureJob> job) {
  Worker::Instance().Post(std::move(job));
}

}  // namespace velmora::kit
