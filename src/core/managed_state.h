#pragma once
// One object per type, registered at start-up and looked up by type afterwards.
// Each object guards its own data; the registry itself is written only before the loop runs.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ormavel::core {

class ManagedState {
 public:
  /// Registers obj under its type; a second object of a type already held is dropped.
  template <typename T>
  bool manage(std::string name, std::shared_ptr<T> obj) {
    auto [it, added] = objects_.emplace(std::type_index(typeid(T)), std::static_pointer_cast<void>(obj));
    if (added) order_.push_back(std::move(name));
    return added;
  }

  /// A lookup of a type never registered is a programming error and stops the program.
  template <typename T>
  [[nodiscard]] T& get() const {
    auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) {
      std::fprintf(stderr, "[ormavel] managed state %s used before it was registered\n", typeid(T).name());
      std::abort();
    }
    return *static_cast<T*>(it->second.get());
  }

  template <typename T>
  [[nodiscard]] std::shared_ptr<T> shared() const {
    auto it = objects_.find(std::type_index(typeid(T)));
    return it == objects_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  template <typename T>
  [[nodiscard]] bool has() const {
    return objects_.contains(std::type_index(typeid(T)));
  }

  /// Names in the order they were registered.
  [[nodiscard]] const std::vector<std::string>& order() const { return order_; }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
  std::vector<std::string> order_;
};

}  // namespace ormavel::core
