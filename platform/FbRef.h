#pragma once
// The holder of a reference-counted Firebird interface, apart from the API's headers
// so that classes can hold one with the interface only declared.

namespace pf::fb {

// Reference-counted interfaces (attachment, transaction, statement, ...).
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  ~Ref() { reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // After a successful commit/detach/free the interface is gone: forget it.
  void forget() { p_ = nullptr; }
  void reset(T* p = nullptr) {
    if (p_) p_->release();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace pf::fb
