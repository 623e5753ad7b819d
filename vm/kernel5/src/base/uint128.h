// Unsigned 128-bit integers for the big-number routines: the compiler's own type where it has one,
// else `U128`, two 64-bit halves with the same wrapping arithmetic (i386 has no 128-bit type).
#pragma once

#include <cstdint>
#include <type_traits>

class U128 {
 public:
  constexpr U128() = default;
  // From any integer, as a conversion to unsigned __int128 does: negative values sign-extend.
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  constexpr U128(T v) : lo_(static_cast<uint64_t>(v)), hi_(std::is_signed_v<T> && v < 0 ? ~uint64_t(0) : 0) {}
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  explicit constexpr operator T() const {
    if constexpr (std::is_same_v<T, bool>) {
      return (lo_ | hi_) != 0;
    } else {
      return static_cast<T>(lo_);
    }
  }

  friend constexpr U128 operator+(U128 a, U128 b) {
    U128 r;
    r.lo_ = a.lo_ + b.lo_;
    r.hi_ = a.hi_ + b.hi_ + (r.lo_ < a.lo_ ? 1 : 0);
    return r;
  }
  friend constexpr U128 operator-(U128 a, U128 b) { return a + -b; }
  constexpr U128 operator-() const { return ~*this + U128(1); }
  constexpr U128 operator~() const { return fromHalves(~hi_, ~lo_); }
  friend constexpr U128 operator*(U128 a, U128 b) {
    U128 r = mul64(a.lo_, b.lo_);
    r.hi_ += a.lo_ * b.hi_ + a.hi_ * b.lo_;
    return r;
  }
  friend constexpr U128 operator/(U128 a, U128 b) { return divmod(a, b, nullptr); }
  friend constexpr U128 operator%(U128 a, U128 b) {
    U128 rest;
    divmod(a, b, &rest);
    return rest;
  }
  friend constexpr U128 operator&(U128 a, U128 b) { return fromHalves(a.hi_ & b.hi_, a.lo_ & b.lo_); }
  friend constexpr U128 operator|(U128 a, U128 b) { return fromHalves(a.hi_ | b.hi_, a.lo_ | b.lo_); }
  friend constexpr U128 operator^(U128 a, U128 b) { return fromHalves(a.hi_ ^ b.hi_, a.lo_ ^ b.lo_); }
  friend constexpr U128 operator<<(U128 a, int n) {
    n &= 127;
    if (n == 0) return a;
    if (n >= 64) return fromHalves(a.lo_ << (n - 64), 0);
    return fromHalves((a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n);
  }
  friend constexpr U128 operator>>(U128 a, int n) {
    n &= 127;
    if (n == 0) return a;
    if (n >= 64) return fromHalves(0, a.hi_ >> (n - 64));
    return fromHalves(a.hi_ >> n, (a.lo_ >> n) | (a.hi_ << (64 - n)));
  }
  constexpr U128& operator+=(U128 b) { return *this = *this + b; }
  constexpr U128& operator-=(U128 b) { return *this = *this - b; }
  constexpr U128& operator|=(U128 b) { return *this = *this | b; }
  constexpr U128& operator<<=(int n) { return *this = *this << n; }
  constexpr U128& operator>>=(int n) { return *this = *this >> n; }
  friend constexpr bool operator==(U128 a, U128 b) { return a.lo_ == b.lo_ && a.hi_ == b.hi_; }
  friend constexpr bool operator!=(U128 a, U128 b) { return !(a == b); }
  friend constexpr bool operator<(U128 a, U128 b) { return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_; }
  friend constexpr bool operator>(U128 a, U128 b) { return b < a; }
  friend constexpr bool operator<=(U128 a, U128 b) { return !(b < a); }
  friend constexpr bool operator>=(U128 a, U128 b) { return !(a < b); }

 private:
  static constexpr U128 fromHalves(uint64_t hi, uint64_t lo) {
    U128 r;
    r.hi_ = hi;
    r.lo_ = lo;
    return r;
  }
  static constexpr U128 mul64(uint64_t a, uint64_t b) {
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return fromHalves(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu));
  }
  // Restoring division, one bit a step; a zero divisor gives 0 (callers test it first).
  static constexpr U128 divmod(U128 a, U128 b, U128* rest) {
    U128 q, r;
    if (b != U128(0)) {
      for (int i = 127; i >= 0; i--) {
        r = (r << 1) | ((a >> i) & U128(1));
        if (r >= b) {
          r -= b;
          q |= U128(1) << i;
        }
      }
    }
    if (rest) *rest = r;
    return q;
  }

  uint64_t lo_ = 0;
  uint64_t hi_ = 0;
};

#ifdef __SIZEOF_INT128__
using u128 = unsigned __int128;
#else
using u128 = U128;
#endif
