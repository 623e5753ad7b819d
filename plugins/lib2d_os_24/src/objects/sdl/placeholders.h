// Rows of the control, widget, container and small packages: most of their natives do nothing on
// this platform, so one placeholder per arity stands for all of them; the callback setters and the
// window natives that controls register again share one type text each. The package tables use these.
#pragma once

#include <cstdint>

#include "natives.h"
#include "plugin_kernel.h"

// The most arguments any placeholder row takes.
constexpr int PLACEHOLDER_MAX_ARITY = 20;

// The placeholder of that arity (it pops the arguments, pushes NIL, logs nothing), or null when
// the arity is out of range.
NativeFunction placeholderFor(int arity);

NativeDefinition placeholderRow(const char* name, int arity, const char* type);
// A callback setter's placeholder row: it takes the object, a function of the object, a user value
// and `arguments` (space-separated type words, maybe none), and that user value; it answers the object.
NativeDefinition callbackRow(const char* name, const char* object, const char* arguments);

// The window natives that control packages register again for their own object type.
enum class WindowNative { GET_SIZE_POSITION, RESIZE, GET_POSITION_SIZE, REPOSITION, SHOW, ENABLE, SET_NAME };
NativeDefinition windowRow(const char* name, WindowNative native, const char* object);

inline NativeDefinition functionRow(const char* name, int arity, const char* type, NativeFunction f) {
  return {name, arity, type, NATIVE_FUNCTION(f)};
}
constexpr NativeDefinition typeRow(const char* name) { return {name, NATIVE_TYPE, nullptr, 0}; }
constexpr NativeDefinition constantRow(const char* name, int32_t value) {
  return {name, NATIVE_CONSTANT, "I", ITOO(value)};
}
