/*
 * Implements byte streams: TStream builds exact reads and writes, size lookup and bulk copy on top
 * of three primitives (Read, Write, Seek) that each subclass supplies. TFileStream drives a POSIX
 * descriptor directly, retrying interrupted calls. TMemoryStream keeps a growable byte vector
 * whose vector size is the capacity, with a separate logical size and a position that may sit past
 * the end. TMemoryViewStream reads from bytes it does not own and ignores writes and resizing.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"

// Works for any subclass through Seek alone: note the position, seek to the end to learn the
// length, then seek back so the caller's position is kept.
int64_t TStream::Size() {
  const int64_t pos = Seek(0, soCurrent);
  const int64_t end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}

// Streams that do not override SetSize reject every resize.
void TStream::SetSize(int64_t) { throw EStreamError("stream size cannot be changed"); }

// Turns a short transfer into an exception; a count of zero or less does nothing and never calls
// Read.
void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("stream write error");
}

// A count of 0 rewinds the source and copies all of it. The buffer is capped at 1 MiB, so copying
// 3 MiB takes three read/write rounds; a short read or write throws partway through.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.Seek(0, soBeginning);
    count = source.Size();
  }
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
  int64_t left = count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buf.size()));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return count;
}

// ---- TFileStream

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
  // O_CLOEXEC keeps the descriptor out of child processes; the 0666 mode matters only when the
  // file is created.
  int flags = O_CLOEXEC;
  switch (mode) {
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
  }
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    const std::string reason = std::strerror(errno);
    if (mode == fmCreate) throw EFCreateError(path, reason);
    throw EFOpenError(path, reason);
  }
  // Opening a directory read-only can succeed, so it is rejected here. The descriptor is closed by
  // hand because a destructor does not run when its constructor throws.
  if (mode != fmCreate) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      throw EFOpenError(path, "Is a directory");
    }
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops until count bytes arrive, the end of file (0) or an error, retrying EINTR and capping each
// call at 1 GiB. It answers the bytes gathered so far, so a short count means the end of file or a
// failure.
int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Answers -1 on failure, as the base contract requires; lseek leaves the offset unchanged then.
int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

// Reads the size from fstat instead of seeking, so the position is untouched; it answers 0 if
// fstat fails.
int64_t TFileStream::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

// ftruncate either cuts the file or extends it with zero bytes.
void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EWriteError(path_ + ": " + std::strerror(errno));
}

// ---- TMemoryStream

void TMemoryStream::Reserve(size_t capacity) {
  // Grows by at least half the current capacity and to at least 256 bytes: asking 1001 of 1000
  // gives 1500, asking 10 of an empty vector gives 256.
  if (capacity <= data_.size()) return;
  size_t grown = std::max<size_t>(capacity, data_.size() + data_.size() / 2);
  grown = std::max<size_t>(grown, 256);
  data_.resize(grown);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || pos_ >= static_cast<int64_t>(size_)) return 0;
  const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(size_) - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

// The position may lie past size_ after a Seek, and that gap is zero-filled. Example: size_ 4,
// pos_ 10, writing 2 bytes reserves 12, zeroes bytes 4..9, copies at 10, and leaves size_ 12.
int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const size_t end = static_cast<size_t>(pos_ + count);
  Reserve(end);
  if (static_cast<size_t>(pos_) > size_) std::memset(data_.data() + size_, 0, static_cast<size_t>(pos_) - size_);
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ += count;
  size_ = std::max(size_, end);
  return count;
}

// Seeking past the end is allowed (the next write fills the gap); only a negative target is
// refused, and the position is then kept.
int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t np = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : static_cast<int64_t>(size_) + offset;
  if (np < 0) return -1;
  pos_ = np;
  return pos_;
}

// Negative sizes become 0, bytes added by growing are zeroed, and the position is pulled back if
// it now lies past the end.
void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  Reserve(static_cast<size_t>(size));
  if (static_cast<size_t>(size) > size_) std::memset(data_.data() + size_, 0, static_cast<size_t>(size) - size_);
  size_ = static_cast<size_t>(size);
  if (pos_ > size) pos_ = size;
}

// Unlike SetSize(0), this also frees the storage.
void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  size_ = 0;
  pos_ = 0;
}

// Rewinds the source and reads its whole Size in one exact read, so a source that delivers fewer
// bytes throws; the stream then reads from its start.
void TMemoryStream::LoadFromStream(TStream& source) {
  source.Seek(0, soBeginning);
  const int64_t n = source.Size();
  SetSize(n);
  if (n > 0) source.ReadBuffer(data_.data(), n);
  pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream fs(path, fmOpenRead);
  LoadFromStream(fs);
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (size_ > 0) target.WriteBuffer(data_.data(), static_cast<int64_t>(size_));
}

void TMemoryStream::SaveToFile(const std::string& path) {
  // fmCreate truncates an existing file before the bytes are written.
  TFileStream fs(path, fmCreate);
  SaveToStream(fs);
}

// ---- TMemoryViewStream

int64_t TMemoryViewStream::Read(void* buffer, int64_t count) {
  // Same clamping as TMemoryStream::Read: reads stop at size_, and a position past the end yields
  // 0.
  if (count <= 0 || pos_ >= static_cast<int64_t>(size_)) return 0;
  const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(size_) - pos_);
  std::memcpy(buffer, data_ + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryViewStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t np = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : static_cast<int64_t>(size_) + offset;
  if (np < 0) return -1;
  pos_ = np;
  return pos_;
}
