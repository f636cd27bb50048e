/*
 * Runs a nested QEventLoop that a connected signal, a polled condition or a single-shot limit
 * timer ends. finish() sets ended_ and exits the loop, while the limit exits leaving ended_ false,
 * so wait() tells success from timeout. Without a QCoreApplication it sleeps and polls the
 * condition instead.
 */
#include "EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace pf {

EventWait::EventWait(int timeoutMs) {
  limit_.setSingleShot(true);
  limit_.setInterval(timeoutMs);
  // The limit exits without touching ended_, so wait() answers false.
  QObject::connect(&limit_, &QTimer::timeout, &loop_, [this] { loop_.exit(0); });
  QObject::connect(&poll_, &QTimer::timeout, &loop_, [this] {
    if (condition_ && condition_()) finish();
  });
}

EventWait::~EventWait() {
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
}

EventWait& EventWait::endWhen(std::function<bool()> condition, int intervalMs) {
  condition_ = std::move(condition);
  poll_.setInterval(intervalMs);
  return *this;
}

void EventWait::finish() {
  ended_ = true;
  if (loop_.isRunning()) loop_.exit(1);
}

bool EventWait::wait() {
  // A condition already met, or a finish() that ran earlier, returns true without entering the
  // loop.
  if (!ended_ && condition_ && condition_()) ended_ = true;
  if (ended_) return true;
  if (!QCoreApplication::instance()) {
    // No event loop without an application (a command-line tool): only a condition
    // can end the wait, checked at each interval.
    QDeadlineTimer deadline(limit_.interval());
    while (condition_ && !deadline.hasExpired()) {
      // Sleeps at least 1 ms, even when the interval is zero.
      QThread::msleep(static_cast<unsigned long>(std::max(1, poll_.interval())));
      if (condition_()) return ended_ = true;
    }
    return false;
  }
  limit_.start();
  if (condition_) poll_.start();
  // User input is held back until the loop ends. The timers stop afterwards, so a reused object
  // starts them afresh.
  loop_.exec(QEventLoop::ExcludeUserInputEvents);
  limit_.stop();
  poll_.stop();
  return ended_;
}

bool waitUntil(std::function<bool()> condition, int timeoutMs, int intervalMs) {
  EventWait wait(timeoutMs);
  wait.endWhen(std::move(condition), intervalMs);
  return wait.wait();
}

}  // namespace pf
