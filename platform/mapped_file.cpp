/*
 * Backs a file with shared read-write mappings: Create opens or makes the file, sets its length
 * and reserves its blocks, Resize changes that length, and Map hands out views into it. fd_, size_
 * and name_ are set together only after every step of Create succeeded, and Close clears them
 * together and unlinks the file, so even a named file is deleted on close. Views are not tracked:
 * the caller unmaps them with the same count.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/system_info.h"

TMappedFile::~TMappedFile() { Close(); }

bool TMappedFile::Create(const std::string& name, const std::string& prefix, uint64_t size) {
  Close();
  int fd = -1;
  std::string path;
  if (!name.empty()) {
    path = name;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } else {
    const std::string dir = LibraryTempDirectory();
    if (!EnsureDirectory(dir)) return false;
    std::string pattern = dir + "/" + prefix + "XXXXXX";
    // mkstemp needs a writable buffer ending in six X's; a pattern over 250 characters is refused
    // before any file exists.
    if (pattern.size() > 250) return false;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd = ::mkstemp(buf.data());
    path = buf.data();
  }
  if (fd < 0) return false;
  struct stat st {};
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fstat(fd, &st) != 0 ||
      static_cast<uint64_t>(st.st_size) != size) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  // Reserve the blocks now: a full disk must fail here, not as SIGBUS on a later row write.
  if (size > 0 && ::posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  fd_ = fd;
  size_ = size;
  name_ = path;
  return true;
}

bool TMappedFile::Resize(uint64_t size) {
  if (fd_ < 0) return false;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
  // Only the growth is reserved: growing from 4096 to 12288 bytes allocates 8192 bytes at offset
  // 4096; on failure the length goes back to 4096 and size_ keeps its old value.
  if (size > size_ && ::posix_fallocate(fd_, static_cast<off_t>(size_), static_cast<off_t>(size - size_)) != 0) {
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {}
    return false;
  }
  size_ = size;
  return true;
}

void* TMappedFile::Map(uint64_t offset, size_t count) {
  // A view must lie wholly inside the current length, since touching a shared mapping past the end
  // of the file raises SIGBUS.
  if (fd_ < 0 || count == 0 || offset + count > size_) return nullptr;
  void* p = ::mmap(nullptr, count, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(offset));
  return p == MAP_FAILED ? nullptr : p;
}

void TMappedFile::Unmap(void* view, size_t count) {
  if (view != nullptr && count > 0) ::munmap(view, count);
}

void TMappedFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(name_.c_str());
  fd_ = -1;
  size_ = 0;
  name_.clear();
}
