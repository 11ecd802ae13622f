#include "platform/qt/EndSignalNotifier.h"

#include <utility>

namespace qv32::platform {

EndSignalNotifier::EndSignalNotifier() : pipe_({SIGTERM, SIGHUP, SIGINT}) {
  if (pipe_.readEnd() < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_.readEnd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { deliver(); });
}

EndSignalNotifier::~EndSignalNotifier() = default;

void EndSignalNotifier::setHandler(Handler onSignal) {
  onSignal_ = std::move(onSignal);
  deliver();
}

void EndSignalNotifier::deliver() {
  for (const int signal : pipe_.takeReceived()) {
    if (first_ == 0) first_ = signal;
    waiting_.push_back(signal);
  }
  if (!onSignal_) return;
  // The handler may set another one: each signal goes to the handler in force when it is handed on.
  while (!waiting_.empty() && onSignal_) {
    const int signal = waiting_.front();
    waiting_.erase(waiting_.begin());
    const Handler handler = onSignal_;
    handler(signal);
  }
}

}  // namespace qv32::platform
