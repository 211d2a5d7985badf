/*
 * Splits portable bitmap headers and ASCII sample data into tokens, one byte at a time from a
 * TByteReader; Peek takes each byte as it looks at it. Next builds strings for header fields and
 * comments, NextNumber parses samples in place, and PxmNumber turns a header token into a bounded
 * number.
 */
#include "codecs/pxm/pxm_tokens.h"

#include "codecs/common/byte_reader.h"

namespace {
constexpr size_t kMaxToken = 64;
constexpr size_t kMaxComment = 4096;
// Values stay below 2^31 so they fit an int32, and checking after every digit keeps the running
// value from overflowing.
constexpr int64_t kNumberLimit = int64_t{1} << 31;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
}  // namespace

bool IsPxmAlnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int64_t PxmNumber(const std::string& token) {
  if (token.empty()) return -1;
  int64_t v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    if (v >= kNumberLimit) return -1;
  }
  return v;
}

bool TPxmTokenReader::Peek(uint8_t& c) {
  if (in_.Remaining() <= 0) return false;
  c = in_.U8();
  return in_.Ok();
}

void TPxmTokenReader::SkipComment(std::string* text) {
  uint8_t c;
  while (Peek(c) && c != '\n' && c != '\r')
    if (text != nullptr && text->size() < kMaxComment) text->push_back(static_cast<char>(c));
}

std::string TPxmTokenReader::Next() {
  uint8_t c = 0;
  do {
    if (!Peek(c)) return std::string();
  } while (!IsPxmAlnum(c) && c != '#');
  if (c == '#') {
    std::string text;
    SkipComment(&text);
    size_t a = 0, b = text.size();
    while (a < b && IsSpace(text[a])) ++a;
    while (b > a && IsSpace(text[b - 1])) --b;
    std::string comment(1, '#');
    comment.append(text, a, b - a);
    return comment;
  }
  std::string token(1, static_cast<char>(c));
  while (Peek(c) && IsPxmAlnum(c))
    if (token.size() < kMaxToken) token.push_back(static_cast<char>(c));
  return token;
}

bool TPxmTokenReader::NextNumber(int64_t& value) {
  uint8_t c = 0;
  for (;;) {
    if (!Peek(c)) return false;
    if (c == '#') {
      SkipComment(nullptr);
      continue;
    }
    if (IsPxmAlnum(c)) break;
  }
  int64_t v = 0;
  bool ok = true;
  for (;;) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      // An overlong number is marked bad and reset to 0, but the rest of its token is still
      // consumed, so the next call starts after it.
      if (v >= kNumberLimit) ok = false, v = 0;
    } else {
      ok = false;
    }
    if (!Peek(c) || !IsPxmAlnum(c)) break;
  }
  value = v;
  return ok;
}
