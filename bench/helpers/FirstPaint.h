// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For profiling a start: ends the process once a widget has been painted and
// the paint has reached the screen, so that a profiler sees the start and
// nothing after it. Only the start-up probes use it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace velmora::bench {

// Milliseconds since the probe's main() began.
inline QElapsedTimer& SinceMain() {
  static QElapsedTimer timer;
  return timer;
}

inline void Stamp(const char* step) {
  std::fprintf(stderr, "%8.2f ms  %s\n", double(SinceMain().nsecsElapsed()) / 1e6, step);
}

// Watches `watched` (a widget, or the whole application) for the first paint
// of an object `isTarget` accepts; the event loop's next turn, which comes
// after the painted area was flushed to the window, ends the process at
// once, without the teardown a profile of the start should not hold.
class QuitAfterFirstPaint : public QObject {
 public:
  QuitAfterFirstPaint(QObject& watched, std::function<bool(QObject*)> isTarget)
      : isTarget_(std::move(isTarget)) {
    watched.installEventFilter(this);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_ && isTarget_(object)) {
      painted_ = true;
      Stamp("painted");
      QTimer::singleShot(0, [] {
        Stamp("flushed");
        std::fflush(stderr);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  std::function<bool(QObject*)> isTarget_;
  bool painted_ = false;
};

}  // namespace velmora::bench
