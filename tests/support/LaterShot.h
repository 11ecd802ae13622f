#pragma once
// A single shot for tests that drive a blocking loop: the action runs from the event loop after
// `ms`, and the timer goes with the returned handle, so it cannot fire into a later test.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

namespace qv32::testing {

inline std::unique_ptr<QTimer> later(int ms, std::function<void()> action) {
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout, std::move(action));
  timer->start(ms);
  return timer;
}

}  // namespace qv32::testing
