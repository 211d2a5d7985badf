#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/stream.h"
#include "tests/common/test_util.h"

TEST(MemoryStream, WriteSeekReadAndGaps) {
  TMemoryStream ms;
  ms.WriteBuffer("abc", 3);
  EXPECT_EQ(ms.Size(), 3);
  EXPECT_EQ(ms.Seek(10, soBeginning), 10);  // past the end is allowed; a write fills the gap with zeros
  ms.WriteBuffer("z", 1);
  EXPECT_EQ(ms.Size(), 11);
  EXPECT_EQ(ms.Memory()[5], 0);
  EXPECT_EQ(ms.Seek(-1, soEnd), 10);
  char c = 0;
  EXPECT_EQ(ms.Read(&c, 5), 1);
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(ms.Read(&c, 1), 0);
  EXPECT_EQ(ms.Seek(-100, soCurrent), -1);  // unreachable positions are refused, not clamped
  EXPECT_EQ(ms.Position(), 11);
}

TEST(MemoryStream, ReadBufferRaisesOnShortRead) {
  TMemoryStream ms;
  ms.WriteBuffer("ab", 2);
  ms.SetPosition(0);
  char buf[4];
  EXPECT_THROW(ms.ReadBuffer(buf, 4), EReadError);
}

TEST(MemoryViewStream, ReadsOnlyWhatIsThere) {
  const uint8_t data[4] = {1, 2, 3, 4};
  TMemoryViewStream vs(data, sizeof data);
  uint8_t out[8] = {};
  EXPECT_EQ(vs.Read(out, 8), 4);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(vs.Write(out, 1), 0);
  EXPECT_EQ(vs.Size(), 4);
}

TEST(FileStream, CreateWriteReopenRead) {
  const std::string dir = MakeTempDir("stream");
  const std::string path = dir + "/a.bin";
  {
    TFileStream fs(path, fmCreate);
    fs.WriteBuffer("hello", 5);
    EXPECT_EQ(fs.Size(), 5);
  }
  TFileStream fs(path, fmOpenRead);
  EXPECT_EQ(fs.Size(), 5);
  EXPECT_EQ(fs.Seek(1, soBeginning), 1);
  char buf[8] = {};
  EXPECT_EQ(fs.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "ello");
  EXPECT_EQ(fs.Write("x", 1), 0);  // read-only
}

TEST(FileStream, MissingFileRaisesWithPathAndReason) {
  const std::string path = "/nonexistent-dir-zx/none.bmp";
  try {
    TFileStream fs(path, fmOpenRead);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_FALSE(e.Reason().empty());
  }
  EXPECT_THROW(TFileStream(path, fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream("/tmp", fmOpenRead), EFOpenError);  // a directory is no file
}

TEST(Stream, CopyFromCopiesExactly) {
  TMemoryStream a, b;
  std::string s(300000, 'q');
  s[123456] = 'X';
  a.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
  EXPECT_EQ(b.CopyFrom(a, 0), static_cast<int64_t>(s.size()));
  ASSERT_EQ(b.Size(), a.Size());
  EXPECT_EQ(std::memcmp(a.Memory(), b.Memory(), s.size()), 0);
}
