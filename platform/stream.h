// The stream family every codec reads and writes through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; answers how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes; answers how many were accepted.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Answers the new position, or -1 when the position cannot be reached (it is then unchanged).
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t size);

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soBeginning); }

  // Exact transfers: a short read raises EReadError, a short write EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source (count 0: all of source from its start); answers the count.
  int64_t CopyFrom(TStream& source, int64_t count);
};

enum TFileMode : uint8_t { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

// An unbuffered stream on a file; codecs buffer through their byte reader.
class TFileStream : public TStream {
 public:
  // fmCreate creates the file anew (truncating it); fmOpenRead opens read-only.
  // Raises EFCreateError or EFOpenError with the path and the system's reason.
  TFileStream(const std::string& path, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  const std::string& FileName() const { return path_; }

 protected:
  // Adopts an open descriptor (closed by the destructor).
  TFileStream(int fd, const std::string& path) : fd_(fd), path_(path) {}
  int Handle() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// A growable stream in memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(size_); }
  void SetSize(int64_t size) override;

  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  void Clear();
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& path);
  void SaveToStream(TStream& target);
  void SaveToFile(const std::string& path);

 private:
  void Reserve(size_t capacity);
  std::vector<uint8_t> data_;  // capacity; size_ bytes are valid
  size_t size_ = 0;
  int64_t pos_ = 0;
};

// A read-only stream over bytes owned by someone else (fuzzers, embedded blocks).
class TMemoryViewStream : public TStream {
 public:
  TMemoryViewStream(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(size_); }
  void SetSize(int64_t) override {}

 private:
  const uint8_t* data_;
  size_t size_;
  int64_t pos_ = 0;
};
