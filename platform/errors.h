// Exceptions raised by the port layer. File-system errors carry the path and the reason
// so that callers (and zxtool) can report them in one line.
#pragma once
#include <stdexcept>
#include <string>

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EFileSystemError : public EStreamError {
 public:
  EFileSystemError(const std::string& path, const std::string& reason)
      : EStreamError(path + ": " + reason), path_(path), reason_(reason) {}
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// Raised when a file cannot be opened for reading.
class EFOpenError : public EFileSystemError {
 public:
  using EFileSystemError::EFileSystemError;
};

// Raised when a file cannot be created.
class EFCreateError : public EFileSystemError {
 public:
  using EFileSystemError::EFileSystemError;
};
