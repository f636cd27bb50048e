#pragma once
// The hook through which errors that reach the event loop are handled, and the guard
// that keeps exceptions from crossing Qt's frames: an event override or a slot that may
// raise runs its work through pf::guarded.

#include "platform/Errors.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

using TExceptionHandler = std::function<void(std::exception_ptr)>;
// Installs the program's handler for exceptions that reach the event loop; an empty
// function removes it.
void setApplicationExceptionHandler(TExceptionHandler handler);
bool hasApplicationExceptionHandler();
// Hands the exception to the installed handler. Without one, or when the handler
// itself fails, the exception is only reported on the debug output; never throws.
void handleApplicationException(std::exception_ptr error) noexcept;
// The text an exception carries, for any exception the program may see.
QString exceptionMessage(std::exception_ptr error);

namespace pf {

// Runs the work of an event override or a slot. Any exception it raises goes to the
// application's exception handler, except the silent abort, which only ends the work.
// Returns whether the work ran to its end.
template <class Work>
bool guarded(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const Abort&) {
  } catch (...) {
    handleApplicationException(std::current_exception());
  }
  return false;
}

}  // namespace pf
