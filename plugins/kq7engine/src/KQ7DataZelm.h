// The named base of engine objects (KQ7::SData) and the user data they carry
// (KQ7::SUserObjectBindings over KQ7::SAny); every engine object derives from SData.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <unordered_map>

namespace KQ7 {

// A type-erased value: empty, or one value of any copyable type, copied by clone.
class SAny {
 public:
  SAny() = default;
  template <typename T>
  explicit SAny(T value) : content(std::make_unique<std::any>(std::move(value))) {}
  SAny(const SAny& other) : content(other.content ? std::make_unique<std::any>(*other.content) : nullptr) {}
  SAny& operator=(const SAny& other) {
    if (this != &other) content = other.content ? std::make_unique<std::any>(*other.content) : nullptr;
    return *this;
  }
  virtual ~SAny() = default;

  bool IsEmpty() const { return !content; }
  // The value when it is a T, else null.
  template <typename T>
  const T* Get() const {
    return content ? std::any_cast<T>(content.get()) : nullptr;
  }

 private:
  std::unique_ptr<std::any> content;
};

// One unnamed value and any number of values by key (exact, case-sensitive), made on first use.
class SUserObjectBindings {
 public:
  SUserObjectBindings() = default;
  SUserObjectBindings(const SUserObjectBindings&) = delete;
  SUserObjectBindings& operator=(const SUserObjectBindings&) = delete;
  virtual ~SUserObjectBindings();

  void SetUserAny(const SAny& any);
  const SAny& GetUserAny() const;
  void SetUserAny(const std::string& key, const SAny& any);
  const SAny& GetUserAny(const std::string& key) const;
  void EraseUserAny(const std::string& key);
  void Clear() const;
  // Whether any keyed value was ever stored since the last Clear (the map exists).
  bool HasKeyedValues() const { return attributes && attributes->userAnys; }

  static const SAny msEmptyAny;

 private:
  struct Attributes {
    SAny keylessAny;
    std::unordered_map<std::string, SAny>* userAnys = nullptr;
  };
  Attributes& attributesMade() const;
  mutable Attributes* attributes = nullptr;
};

class SData {
 public:
  SData() = default;
  explicit SData(const std::string& name) : name(name) {}
  SData(const SData&) = delete;
  SData& operator=(const SData&) = delete;
  virtual ~SData() = default;

  // A reference: names are looked up and compared on every scene operation, and a copy of a long
  // name is an allocation each time.
  const std::string& GetName() const { return name; }
  SUserObjectBindings& GetUserObjectBindings() { return userObjectBindings; }
  const SUserObjectBindings& GetUserObjectBindings() const { return userObjectBindings; }

 private:
  std::string name;
  SUserObjectBindings userObjectBindings;
};

}  // namespace KQ7
