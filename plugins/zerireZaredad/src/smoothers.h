// Smoothers of noisy value streams (a float, a Vector2 or a Vector3): the linear (exponential moving
// average) and the double-exponential (level and trend) methods, behind the ISmoother interface the
// script objects hold, and the free functions the math natives reach them with as three floats.
#pragma once

#include "bt_maths.h"

enum SmootherType {
  SMOOTHER_TYPE_UNDEFINED = 0,
  SMOOTHER_TYPE_FLOAT = 1,
  SMOOTHER_TYPE_VEC2 = 2,
  SMOOTHER_TYPE_VEC3 = 3
};
enum SmootherMethod { SMOOTHER_METHOD_UNDEFINED = 0, SMOOTHER_METHOD_LINEAR = 1, SMOOTHER_METHOD_DOUBLEEXP = 2 };

class ISmoother {
 public:
  virtual ~ISmoother() = default;
  virtual int getSmootherType() const = 0;
  virtual int getSmootherMethod() const = 0;
  // The next push starts the stream again; the getters answer the old values until then.
  virtual void clearValues() = 0;
};

template <typename T>
struct SmootherTypeOf;
template <>
struct SmootherTypeOf<float> {
  static constexpr int value = SMOOTHER_TYPE_FLOAT;
};
template <>
struct SmootherTypeOf<Vector2> {
  static constexpr int value = SMOOTHER_TYPE_VEC2;
};
template <>
struct SmootherTypeOf<Vector3> {
  static constexpr int value = SMOOTHER_TYPE_VEC3;
};

template <typename T>
class TSmoother : public ISmoother {
 public:
  int getSmootherType() const override { return SmootherTypeOf<T>::value; }
  virtual void pushValue(T value) = 0;
  virtual T getExtrapolatedValue() const = 0;
  virtual T getSmoothedValue() const = 0;
};

template <typename T>
class LinearSmoother : public TSmoother<T> {
 public:
  explicit LinearSmoother(float factor) : factor_(factor) {}
  void setSmoothingFactor(float factor) { factor_ = factor; }
  int getSmootherMethod() const override { return SMOOTHER_METHOD_LINEAR; }
  void clearValues() override { initialised_ = false; }
  void pushValue(T x) override {
    value_ = initialised_ ? x * factor_ + value_ * (1.0f - factor_) : x;
    initialised_ = true;
  }
  T getExtrapolatedValue() const override { return value_; }
  T getSmoothedValue() const override { return value_; }

 private:
  float factor_;
  T value_{};
  bool initialised_ = false;
};

// Holt's linear trend method.
template <typename T>
class DoubleExponentialSmoother : public TSmoother<T> {
 public:
  DoubleExponentialSmoother(float alpha, float beta) : alpha_(alpha), beta_(beta) {}
  void setSmoothingFactor(float alpha, float beta) {
    alpha_ = alpha;
    beta_ = beta;
  }
  int getSmootherMethod() const override { return SMOOTHER_METHOD_DOUBLEEXP; }
  void clearValues() override { initialised_ = false; }
  void pushValue(T x) override {
    if (!initialised_) {
      level_ = x;
      trend_ = T{};
      initialised_ = true;
      return;
    }
    T level = x * alpha_ + (level_ + trend_) * (1.0f - alpha_);
    trend_ = (level - level_) * beta_ + trend_ * (1.0f - beta_);
    level_ = level;
  }
  T getExtrapolatedValue() const override { return level_ + trend_; }
  T getSmoothedValue() const override { return level_; }

 private:
  float alpha_;
  float beta_;
  T level_{};
  T trend_{};
  bool initialised_ = false;
};

// The smoother of a type and method with its factors (the second is the trend factor of the
// double-exponential method), or null for a type or method outside the enums.
ISmoother* makeSmoother(int type, int method, float first, float second);

// Three floats in and out: a float smoother takes x, a Vector2 one (x, y), a Vector3 one all three;
// the getters zero the components the type lacks. Another type does nothing.
void pushValue(ISmoother* smoother, float x, float y, float z);
void getSmoothedValue(const ISmoother* smoother, float& x, float& y, float& z);
void getExtrapolatedValue(const ISmoother* smoother, float& x, float& y, float& z);
