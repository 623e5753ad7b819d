// The small maths records of the toolkits: Vector2, Vector3 and BtQuaternion, component-wise. The
// smoothers use the vectors; the AR poses and camera parameters use all three.
#pragma once

struct Vector2 {
  float x = 0, y = 0;
  Vector2() = default;
  Vector2(float xv, float yv) : x(xv), y(yv) {}
  Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float f) const { return {x * f, y * f}; }
  bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  Vector3() = default;
  Vector3(float xv, float yv, float zv) : x(xv), y(yv), z(zv) {}
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct BtQuaternion {
  float x = 0, y = 0, z = 0, w = 1;
  BtQuaternion() = default;
  BtQuaternion(float xv, float yv, float zv, float wv) : x(xv), y(yv), z(zv), w(wv) {}
  bool operator==(const BtQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  static const BtQuaternion IDENTITY;
};
