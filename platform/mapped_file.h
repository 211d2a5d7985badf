// A temporary file mapped into memory view by view (POSIX mkstemp/ftruncate/mmap).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class TMappedFile {
 public:
  TMappedFile() = default;
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  // With an empty name, a unique file with the given prefix is made in the library's
  // temporary directory. The file is created anew and set to size bytes; answers success.
  // On failure nothing is left behind.
  bool Create(const std::string& name, const std::string& prefix, uint64_t size);
  // Sets a new length (the caller has unmapped its views).
  bool Resize(uint64_t size);
  // Maps count bytes at offset (a multiple of the page size); null on failure.
  void* Map(uint64_t offset, size_t count);
  static void Unmap(void* view, size_t count);
  // Closes and deletes the file.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const { return size_; }
  const std::string& FileName() const { return name_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string name_;
};
