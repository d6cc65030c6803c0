// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures prepared away from the window's thread: one worker thread prepares
// them in turn, one at a time so that only one large picture's decoder memory
// is taken at once, and hands each result back through the event loop.

#include <QSize>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/pictures/PreparedPicture.h"

namespace velmora::kit {

// One picture to prepare for one area on one screen. Made and read on the
// window's thread; run on the worker's.
class PictureJob : public std::enable_shared_from_this<PictureJob> {
 public:
  // `deliver` is called on the worker's thread when the job ends, unless the job
  // was cancelled first; it is expected to post the job back to the window's thread.
  PictureJob(std::string path, QSize area, PreparedPicture::Options options,
             std::function<void(std::shared_ptr<PictureJob>)> deliver);

  const std::string& Path() const { return path_; }
  bool For(QSize area, qreal ratio) const { return area_ == area && options_.ratio == ratio; }

  // Waits for the job to end (it starts at once if the worker has not reached it)
  // and takes its result: nothing when the file could not be loaded, its errors being
  // left for the load that wants the picture to raise.
  std::optional<PreparedPicture> Wait();
  // Takes the result of a job that has ended, as Wait does.
  std::optional<PreparedPicture> Take();
  // Stops the job soon and drops its result; `deliver` is not called after this returns.
  void Cancel();

  // The worker's side: runs the job unless it is running or done already.
  void Run();

 private:
  void Execute();

  const std::string path_;
  const QSize area_;
  PreparedPicture::Options options_;
  std::function<void(std::shared_ptr<PictureJob>)> deliver_;
  std::atomic<bool> stop_{false};

  std::mutex mutex_;
  std::condition_variable ended_;
  bool running_ = false;
  bool done_ = false;
  bool cancelled_ = false;
  std::optional<PreparedPicture> result_;
};

// Queues a job for the worker thread, which is started when first needed and
// ended, its jobs cancelled, when the Qt application ends.
void PostPictureJob(std::shared_ptr<PictureJob> job);

}  // namespace velmora::kit
