#pragma once
#include <stdexcept>

namespace platform::storage {

// A file or folder could not be read, written or created; the message names the path and the cause.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings store failed (could not open, could not write a value).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform::storage
