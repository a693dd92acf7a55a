#pragma once
// Owning references to GObjects for the desktop host.
#include <glib-object.h>

#include <memory>

namespace ormavel::host {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

/// Holds one reference; adopt() takes a reference the caller already owns, ref() adds one.
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

template <typename T>
[[nodiscard]] GRef<T> adopt(T* object) {
  return GRef<T>(object);
}

template <typename T>
[[nodiscard]] GRef<T> ref(T* object) {
  return GRef<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace ormavel::host
