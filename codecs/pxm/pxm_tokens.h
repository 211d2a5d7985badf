// The portable bitmap header tokens: runs of letters and digits separated by anything else;
// "#" starts a comment that runs to the end of the line.
#pragma once
#include <cstdint>
#include <string>

class TByteReader;

class TPxmTokenReader {
 public:
  explicit TPxmTokenReader(TByteReader& in) : in_(in) {}
  // The next token: a comment as "#" and its trimmed text, else the run of letters and digits
  // (kept up to 64 characters); empty at the end of the data. The byte that ends a token is
  // consumed, so raw data start right after the last header token.
  std::string Next();
  // The next number, comments skipped; false at the end or for a token that is not a number
  // below 2^31. No allocation, for sample data.
  bool NextNumber(int64_t& value);

 private:
  bool Peek(uint8_t& c);
  void SkipComment(std::string* text);
  TByteReader& in_;
};

bool IsPxmAlnum(uint8_t c);
// A token as a non-negative number below 2^31, or -1.
int64_t PxmNumber(const std::string& token);
