// Deflate (zlib) coding of a strip for the TIFF writer, one row at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TTiffDeflater {
 public:
  TTiffDeflater();
  ~TTiffDeflater();
  TTiffDeflater(const TTiffDeflater&) = delete;
  TTiffDeflater& operator=(const TTiffDeflater&) = delete;

  // Appends the coded form of n bytes to out; false when zlib fails.
  bool Add(const uint8_t* data, int64_t n, std::vector<uint8_t>& out);
  // Ends the stream (appending its last bytes); false when zlib fails.
  bool Finish(std::vector<uint8_t>& out);

 private:
  bool Run(const uint8_t* data, int64_t n, int flush, std::vector<uint8_t>& out);
  struct TState;
  std::unique_ptr<TState> z_;
};
