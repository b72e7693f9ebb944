// One owning handle type for every kind of system handle. A `Traits` class
// says what the handle is and how it is released:
//
//   struct Traits {
//     using Handle = ...;                      // a pointer or an integer
//     static Handle None();                    // the value stored when empty
//     static bool IsNone(Handle);              // every value meaning "no handle"
//     static void Close(Handle);               // releases a real handle
//   };
//
// Close may return bool instead, for kinds whose release can fail and where the
// failure matters (closing a written file can report a lost write); Owned::Close
// then passes that answer on.
//
// A handle is released exactly once: by Reset, by assignment of another, or by
// the destructor; Release gives it up without closing it. Values that mean "no
// handle" (both NULL and INVALID_HANDLE_VALUE for kernel handles) are stored
// as None() and never closed. The template is portable; platform/win32/
// owned_handles.hpp holds the Win32 traits.
#pragma once

#include <type_traits>
#include <utility>

namespace kestro::platform {

template <typename Traits>
class Owned {
 public:
  using Handle = typename Traits::Handle;

  Owned() noexcept : handle_(Traits::None()) {}
  explicit Owned(Handle handle) noexcept : handle_(Traits::IsNone(handle) ? Traits::None() : handle) {}
  ~Owned() { Reset(); }

  Owned(Owned&& other) noexcept : handle_(other.Release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return !Traits::IsNone(handle_); }

  // Closes the handle held (if any) and takes `handle` instead.
  void Reset(Handle handle = Traits::None()) noexcept {
    const Handle old = std::exchange(handle_, Traits::IsNone(handle) ? Traits::None() : handle);
    if (!Traits::IsNone(old) && old != handle_) Traits::Close(old);
  }

  // Closes the handle held now and reports whether the release succeeded:
  // false only when the kind's release call says it failed. Empty is success.
  // The owner is empty afterwards either way.
  bool Close() noexcept {
    const Handle old = std::exchange(handle_, Traits::None());
    if (Traits::IsNone(old)) return true;
    if constexpr (std::is_same_v<decltype(Traits::Close(old)), bool>) {
      return Traits::Close(old);
    } else {
      Traits::Close(old);
      return true;
    }
  }

  // Gives the handle up without closing it.
  [[nodiscard]] Handle Release() noexcept { return std::exchange(handle_, Traits::None()); }

  // For calls that return a handle through a pointer: closes the one held first.
  Handle* Out() noexcept {
    Reset();
    return &handle_;
  }

 private:
  Handle handle_;
};

}  // namespace kestro::platform
