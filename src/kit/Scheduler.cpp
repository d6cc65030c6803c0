#include "kit/Scheduler.h"

#include <QObject>
#include <QTimer>
#include <algorithm>

namespace velmora::kit {
namespace {

// Longest piece a single Qt timer is asked to wait.
constexpr std::uint32_t kLongestPiece = 1u << 30;

class EventLoopSlot final : public TimerSlot {
 public:
  explicit EventLoopSlot(std::function<void()> onTick) : onTick_(std::move(onTick)) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Timeout(); });
  }

  void Start(std::uint32_t intervalMs) override {
    timer_.stop();
    interval_ = intervalMs;
    if (interval_ == 0) return;
    remaining_ = interval_;
    Arm();
  }

  void Stop() override { timer_.stop(); }

 private:
  void Arm() {
    // A repeating precise timer keeps its schedule: each tick is due one
    // interval after the one before, however late the handler ran.
    timer_.start(int(std::min(remaining_, kLongestPiece)));
  }

  void Timeout() {
    if (interval_ <= kLongestPiece) {
      onTick_();
      return;
    }
    remaining_ -= std::min(remaining_, kLongestPiece);
    if (remaining_ > 0) {
      Arm();
      return;
    }
    remaining_ = interval_;
    Arm();
    onTick_();
  }

  std::function<void()> onTick_;
  QTimer timer_;
  std::uint32_t interval_ = 0;
  std::uint32_t remaining_ = 0;
};

class EventLoopScheduler final : public Scheduler {
 public:
  std::unique_ptr<TimerSlot> CreateSlot(std::function<void()> onTick) override {
    return std::make_unique<EventLoopSlot>(std::move(onTick));
  }
};

}  // namespace

std::unique_ptr<Scheduler> MakeEventLoopScheduler() { return std::make_unique<EventLoopScheduler>(); }

}  // namespace velmora::kit
