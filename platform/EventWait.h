#pragma once
// Waiting without polling the clock: an event loop that a signal, a met condition or
// the time limit ends. User input is held back meanwhile (it is delivered after the
// wait), so a click cannot start something else inside the wait.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace pf {

class EventWait {
 public:
  explicit EventWait(int timeoutMs);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // The signal ends the wait; connect before the action that makes it fire.
  template <typename Sender, typename Signal>
  EventWait& endOn(const Sender* sender, Signal signal) {
    connections_.push_back(QObject::connect(sender, signal, &loop_, [this] { finish(); }));
    return *this;
  }
  // The condition, checked now and every `intervalMs`, ends the wait once it holds.
  EventWait& endWhen(std::function<bool()> condition, int intervalMs = 50);

  // Runs until a signal or the condition ends the wait (true) or the time limit does
  // (false); at once when that happened already.
  bool wait();

 private:
  void finish();

  QEventLoop loop_;
  QTimer limit_;
  QTimer poll_;
  std::function<bool()> condition_;
  std::vector<QMetaObject::Connection> connections_;
  bool ended_ = false;
};

// Waits for one emission of the signal, at most timeoutMs; true when it came.
template <typename Sender, typename Signal>
bool waitForSignal(const Sender* sender, Signal signal, int timeoutMs) {
  EventWait wait(timeoutMs);
  wait.endOn(sender, signal);
  return wait.wait();
}

// Waits until the condition holds, at most timeoutMs; true when it held.
bool waitUntil(std::function<bool()> condition, int timeoutMs, int intervalMs = 50);

}  // namespace pf
