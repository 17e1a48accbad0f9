#pragma once
// The persistent key-value store (SQLite). A key holds one typed value: int32, float or
// text. Every set is committed and synced before it returns, so it survives a restart or
// a crash. Reading an absent key, or a key that holds another type, yields the
// caller's default.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform::storage {

class DataFolder;

class KeyValueStore {
 public:
  // Opens (creating if needed) the store file. A file that is not a readable store is
  // moved aside as "<file>.corrupt-<UTC time>" with a log line, and a fresh store is
  // started. Throws StoreError when no store can be opened at all.
  explicit KeyValueStore(const std::filesystem::path& file);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // "settings.sqlite" in a data folder.
  static std::filesystem::path fileIn(const DataFolder& folder);

  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;

  // Throw StoreError when the value cannot be written.
  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  const std::filesystem::path& file() const { return file_; }

 private:
  struct Impl;
  std::filesystem::path file_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::storage
