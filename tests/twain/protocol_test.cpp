// Protocol helpers on their own: fixed-point conversion, containers from hostile sources, the
// test source's script errors, and SANE frames the bridge must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "twain/protocol/capability.h"
#include "twain/protocol/twain_memory.h"
#include "twain/sane/sane_reader.h"
#include "twain/test_source/test_script.h"

namespace {

// Copies the bytes into a new TWAIN handle and leaves it unlocked, so the caller can pass it
// straight to ReadContainer and must release it with TwainFree; an empty vector gives a zero-size
// handle and nothing is copied.
TW_HANDLE Handle(const std::vector<uint8_t>& bytes) {
  TW_HANDLE h = TwainAlloc(bytes.size());
  if (!bytes.empty()) std::memcpy(TwainLock(h), bytes.data(), bytes.size());
  TwainUnlock(h);
  return h;
}

}  // namespace

// Frac counts 1/65536 steps and the value is Whole + Frac/65536. 1/131072 is exactly half a step
// and rounds up to Frac 1, while its negative rounds down to -1/65536, stored as Whole -1 with
// Frac 0xffff. 32767.99999 gives 65535.34 steps, which stays within Frac.
TEST(TwainProtocol, Fix32RoundsHalfAwayFromZeroBothWays) {
  struct TCase {
    double value;
    int16_t whole;
    uint16_t frac;
  };
  const TCase cases[] = {{300, 300, 0},       {299.5, 299, 0x8000},          {-1, -1, 0},
                         {-0.5, -1, 0x8000},  {1.0 / 131072, 0, 1},          {-1.0 / 131072, -1, 0xffff},
                         {32767.99999, 32767, 0xffff}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.value);
    const TW_FIX32 f = DoubleToFix32(c.value);
    EXPECT_EQ(f.Whole, c.whole);
    EXPECT_EQ(f.Frac, c.frac);
  }
  // -2 + 0x4000/65536 = -2 + 0.25 = -1.75.
  EXPECT_EQ(Fix32ToDouble(TW_FIX32{-2, 0x4000}), -1.75);
  EXPECT_EQ(Fix32ToDouble(DoubleToFix32(150.25)), 150.25);
}

// An enumeration here is a 16-bit item type, then NumItems, CurrentIndex and DefaultIndex as
// 32-bit little-endian values, then the items. The valid case is 14 header bytes plus three 2-byte
// items, 20 in all; every other case has fewer bytes than its header or counts need, or a type the
// reader does not know.
TEST(TwainProtocol, ContainersThatClaimMoreThanTheyHoldAreRefused) {
  struct TCase {
    const char* what;
    TW_UINT16 kind;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  const TCase cases[] = {
      {"enumeration of 3 uint16", TWON_ENUMERATION, {4, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0}, true},
      {"enumeration claiming 4 billion items", TWON_ENUMERATION, {4, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, false},
      {"enumeration one item short", TWON_ENUMERATION, {4, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0}, false},
      {"array header cut", TWON_ARRAY, {4, 0, 1}, false},
      {"array of an unknown item type", TWON_ARRAY, {99, 0, 1, 0, 0, 0, 1, 0}, false},
      {"one-value too short for its fix32", TWON_ONEVALUE, {7, 0, 0, 0}, false},
      {"range cut in the middle", TWON_RANGE, {7, 0, 0, 0, 1, 0, 0, 0}, false},
      {"range of strings", TWON_RANGE, std::vector<uint8_t>(22, 0x0c), false},
      {"unknown container kind", 0x77, {4, 0, 1, 0, 0, 0}, false},
      {"empty handle", TWON_ONEVALUE, {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TW_HANDLE h = Handle(c.bytes);
    TCapValue v;
    EXPECT_EQ(ReadContainer(h, c.kind, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v.Values, (std::vector<double>{1, 2, 3}));
      // CurrentIndex 1 selects the second item, which is 2.
      EXPECT_EQ(v.Current, 2);  // CurrentIndex 1
    }
    TwainFree(h);
  }
  TCapValue v;
  EXPECT_FALSE(ReadContainer(nullptr, TWON_ONEVALUE, v));
  // A pointer that never came from TwainAlloc must be refused rather than read as a handle.
  int notAHandle[4] = {0, 0, 0, 0};
  EXPECT_FALSE(ReadContainer(notAHandle, TWON_ONEVALUE, v));
}

// Each container kind carries only some of the fields, so only those are checked. An array has no
// current value, only enumerations have a default, and only ranges keep Min.
TEST(TwainProtocol, ContainersRoundTripEveryKind) {
  TCapValue v;
  v.ItemType = TWTY_FIX32;
  v.Values = {75, 150.5, 300};
  v.Current = 150.5;
  v.Default = 300;
  v.Min = -10.25;
  v.Max = 600;
  v.Step = 0.5;
  for (TW_UINT16 kind : {TWON_ONEVALUE, TWON_ENUMERATION, TWON_ARRAY, TWON_RANGE}) {
    SCOPED_TRACE(kind);
    TW_HANDLE h = BuildContainer(v, kind);
    TCapValue back;
    ASSERT_TRUE(ReadContainer(h, kind, back));
    TwainFree(h);
    if (kind == TWON_ENUMERATION || kind == TWON_ARRAY) {
      EXPECT_EQ(back.Values, v.Values);
    }
    if (kind != TWON_ARRAY) {
      EXPECT_EQ(back.Current, 150.5);
    }
    if (kind == TWON_RANGE) {
      EXPECT_EQ(back.Min, -10.25);
    }
    if (kind == TWON_ENUMERATION) {
      EXPECT_EQ(back.Default, 300);
    }
  }
  TCapValue text;
  text.ItemType = TWTY_STR255;
  text.Text = std::string(300, 'x');  // longer than the item: cut, still terminated
  TW_HANDLE h = BuildContainer(text, TWON_ONEVALUE);
  TCapValue back;
  ASSERT_TRUE(ReadContainer(h, TWON_ONEVALUE, back));
  TwainFree(h);
  // The 300 characters come back as 255.
  EXPECT_EQ(back.Text, std::string(255, 'x'));
}

TEST(TwainTestScript, ErrorsNameTheLineAndWhatIsWrong) {
  struct TCase {
    const char* text;
    const char* error;
  };
  const TCase cases[] = {
      {"page 10 10 rgb 7", "line 1: depth 7 does not go with rgb"},
      {"\n# comment\npage 0 10 gray 8", "line 3: page size must be 1..20000"},
      {"page 10 10 cmyk 8", "line 1: pixel type must be bw, gray or rgb"},
      {"page 10 10 gray 8 dpi=-3", "line 1: bad dpi"},
      {"cap ICAP_NOSUCH onevalue uint16 1", "line 1: unknown capability ICAP_NOSUCH"},
      {"cap XRESOLUTION enum fix32 300", "line 1: enum takes a current value and the values"},
      {"fail image imageinfo get page x", "line 1: expected page <n>"},
      {"xfermech file", "line 1: transfer mechanism must be native or memory"},
      {"scan now", "line 1: cannot read 'scan' here"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTestScript script;
    std::string error;
    EXPECT_FALSE(ParseTestScript(c.text, script, error));
    EXPECT_EQ(error, c.error);
  }
  TTestScript script;
  std::string error;
  // The name is trimmed. The first number after enum fix32 is the current value and the rest are
  // the allowed values. dpi=200,100 gives X then Y.
  ASSERT_TRUE(ParseTestScript("name  My Scanner  \ncap XRESOLUTION enum fix32 300 150 300\n"
                              "page 5 6 bw 1 dpi=200,100 unknownlength caption=a\n",
                              script, error))
      << error;
  EXPECT_EQ(script.Name, "My Scanner");
  ASSERT_EQ(script.Pages.size(), 1u);
  EXPECT_EQ(script.Pages[0].YDpi, 100);
  EXPECT_TRUE(script.Pages[0].UnknownLength);
  ASSERT_TRUE(script.Caps.at(ICAP_XRESOLUTION).has_value());
  EXPECT_EQ(script.Caps.at(ICAP_XRESOLUTION)->Values, (std::vector<double>{150, 300}));
}

// The fields are format, last frame, bytes per line, pixels per line, lines and depth. 8-bit
// colour needs 10 * 3 = 30 bytes per line. 16-bit colour needs 60, and 120 is enough. 1-bit grey
// needs 2, and 3 is enough. 20 RGB pixels need 60 bytes, so 59 is refused.
TEST(TwainSaneFrames, OnlyFramesThatHoldTheirPixelsAreDelivered) {
  struct TCase {
    const char* what;
    SANE_Parameters p;
    bool ok;
    int bits;
  };
  const TCase cases[] = {
      {"colour 8", {SANE_FRAME_RGB, SANE_TRUE, 30, 10, 20, 8}, true, 24},
      {"colour 16", {SANE_FRAME_RGB, SANE_TRUE, 120, 10, 20, 16}, true, 48},
      {"lineart", {SANE_FRAME_GRAY, SANE_TRUE, 3, 10, 20, 1}, true, 1},
      {"grey, length unknown, padded lines", {SANE_FRAME_GRAY, SANE_TRUE, 24, 20, -1, 8}, true, 8},
      {"lines shorter than the pixels", {SANE_FRAME_RGB, SANE_TRUE, 59, 20, 10, 8}, false, 0},
      {"separate red plane", {SANE_FRAME_RED, SANE_FALSE, 20, 10, 20, 8}, false, 0},
      {"1-bit colour", {SANE_FRAME_RGB, SANE_TRUE, 8, 10, 20, 1}, false, 0},
      {"no pixels", {SANE_FRAME_GRAY, SANE_TRUE, 0, 0, 10, 8}, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TPageFormat f;
    EXPECT_EQ(PageFormatFromSane(c.p, f), c.ok);
    if (c.ok) {
      EXPECT_EQ(f.BitsPerPixel, c.bits);
      // The height is copied as given, including -1 for a page of unknown length.
      EXPECT_EQ(f.Height, c.p.lines);
    }
  }
}
