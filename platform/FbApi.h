#pragma once
// Internal helpers over the Firebird OO API: the process-wide master, status
// objects and parameter-buffer builders with their ownership made explicit.

#include <firebird/Interface.h>

#include <QString>

#include "FbRef.h"

namespace pf::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Throws DatabaseError from a status vector holding an error.
[[noreturn]] void raise(Firebird::IStatus* status);

// An IStatus (disposable) with a checking wrapper; check() throws on error.
class Status {
 public:
  Status() : status_(master()->getStatus()), wrapper_(status_) {}
  ~Status() { status_->dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
  Firebird::CheckStatusWrapper* get() { return &wrapper_; }
  bool failed() const { return (status_->getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
  void check() {
    if (failed()) raise(status_);
  }
  void clear() { wrapper_.clearException(); }

 private:
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

// A parameter-buffer builder (DPB, TPB, SPB), disposed on destruction.
class Xpb {
 public:
  explicit Xpb(unsigned kind, const unsigned char* buffer = nullptr, unsigned length = 0);
  ~Xpb() { builder_->dispose(); }
  Xpb(const Xpb&) = delete;
  Xpb& operator=(const Xpb&) = delete;

  void tag(unsigned char tag);
  void integer(unsigned char tag, int value);
  void string(unsigned char tag, const QByteArray& value);
  unsigned length();
  const unsigned char* buffer();

 private:
  Status status_;
  Firebird::IXpbBuilder* builder_;
};

// Firebird's character set ids for the connection's lc_ctype.
int charsetId(const QString& name);

}  // namespace pf::fb
