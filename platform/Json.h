// A small JSON value for the state dump and logs: objects keep their insertion
// order so dumps read the same every run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() : value_(nullptr) {}
  Json(std::nullptr_t) : value_(nullptr) {}
  Json(bool b) : value_(b) {}
  Json(int v) : value_(static_cast<int64_t>(v)) {}
  Json(unsigned v) : value_(static_cast<int64_t>(v)) {}
  Json(int64_t v) : value_(v) {}
  Json(uint64_t v) : value_(static_cast<int64_t>(v)) {}
  Json(long long v) : value_(static_cast<int64_t>(v)) {}
  Json(double v) : value_(v) {}
  Json(const char* s) : value_(std::string(s)) {}
  Json(std::string s) : value_(std::move(s)) {}  // UTF-8
  Json(Array a) : value_(std::move(a)) {}

  static Json MakeObject() {
    Json j;
    j.value_ = Object{};
    return j;
  }
  static Json MakeArray() {
    Json j;
    j.value_ = Array{};
    return j;
  }

  // Object access: sets (replacing an existing key) or finds a member.
  Json& Set(const std::string& key, Json value);
  Json* Find(const std::string& key);
  const Json* Find(const std::string& key) const;
  // Array access.
  Json& Push(Json value);

  bool IsObject() const { return std::holds_alternative<Object>(value_); }
  bool IsArray() const { return std::holds_alternative<Array>(value_); }
  const Array* AsArray() const { return std::get_if<Array>(&value_); }
  const Object* AsObject() const { return std::get_if<Object>(&value_); }
  const std::string* AsString() const { return std::get_if<std::string>(&value_); }
  const int64_t* AsInt() const { return std::get_if<int64_t>(&value_); }

  std::string Dump(int indent = 2) const;
  // Parses text (for tests); nullopt-like: returns null Json and sets ok=false on error.
  static Json Parse(const std::string& text, bool* ok = nullptr);

 private:
  void DumpTo(std::string& out, int indent, int depth) const;
  std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Object> value_;
};

}  // namespace platform
