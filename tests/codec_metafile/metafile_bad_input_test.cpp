// Hostile metafiles: every one ends with Aborting set, no crash, and nothing of the caller's
// bitmap changed when the headers already fail.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/metafile/metafile_codec.h"
#include "io/builtin_codecs.h"
#include "platform/stream.h"
#include "tests/codec_metafile/metafile_test_util.h"

namespace {

TWmfWriter Picture() {
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  w.CreateBrush(0, kRedRef, 0).CreatePen(5, 0, 0).Select(0).Select(1);
  return w;
}

TBytes Cut(TBytes b, size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}

// A DIB whose header claims 1000 x 1000 pixels over a few bytes.
TBytes LyingDib() {
  TBytes d = Dib24(2, 2, {0, 0, 0, 0});
  d[4] = 0xE8;
  d[5] = 0x03;
  d[8] = 0xE8;
  d[9] = 0x03;
  return d;
}

struct BadCase {
  const char* name;
  TBytes bytes;
  bool headerFault;  // true: nothing may be touched
};

std::vector<BadCase> Cases() {
  std::vector<BadCase> c;
  c.push_back({"empty", {}, true});
  c.push_back({"placeable header cut", Cut(Picture().Bytes(), 10), true});
  c.push_back({"wmf header cut", Cut(Picture().Bytes(), 30), true});
  {
    TWmfWriter w;
    w.Placeable(0, 0, 100, 100, 0);
    c.push_back({"zero units per inch", w.Bytes(), true});
  }
  {
    TWmfWriter w;
    w.Placeable(5, 5, 5, 100, 96);
    c.push_back({"empty bounding box", w.Bytes(), true});
  }
  {
    TWmfWriter w;
    w.SetBkMode(1).MoveTo(5, 5);
    c.push_back({"plain wmf without a window or a drawing", w.Bytes(), true});
  }
  c.push_back({"not a metafile", TBytes(200, 0x41), true});
  {
    TWmfWriter w = Picture();
    w.Raw(0x041B, {1, 0, 2, 0, 3, 0, 4, 0}, 0);
    c.push_back({"record size 0", w.Bytes(), false});
  }
  {
    TWmfWriter w = Picture();
    w.Raw(0x041B, {1, 0, 2, 0, 3, 0, 4, 0}, 5000);
    c.push_back({"record past the end", w.Bytes(), false});
  }
  c.push_back({"record cut inside", Cut(Picture().Rectangle(0, 0, 9, 9).Bytes(false), 22 + 18 + 50 + 8), false});
  {
    TWmfWriter w = Picture();
    w.Raw(0x0324, {200, 0, 1, 0, 1, 0, 5, 0, 5, 0});  // 200 points announced, 2 given
    c.push_back({"polygon count larger than the record", w.Bytes(), false});
  }
  {
    TWmfWriter w = Picture();
    w.Raw(0x0538, {2, 0, 3, 0, 0xFF, 0xFF, 1, 0, 1, 0});  // 65535 points in the second polygon
    c.push_back({"polypolygon counts larger than the record", w.Bytes(), false});
  }
  {
    TWmfWriter w = Picture();
    w.Raw(0x0521, {40, 0, 'a', 'b'});  // 40 characters announced
    c.push_back({"text longer than the record", w.Bytes(), false});
  }
  {
    TWmfWriter w = Picture();
    w.Rec(0x041B, {1, 2});  // a rectangle with two of its four fields, at the file's end
    c.push_back({"record shorter than its fields", w.Bytes(8, false), false});
  }
  {
    TWmfWriter w = Picture();
    w.StretchDib(0, 0, 50, 50, 2, 2, LyingDib());
    c.push_back({"wmf dib whose header lies", w.Bytes(), false});
  }
  {
    TWmfWriter w = Picture();
    TBytes body = {5, 0, 0, 0};  // DIBCREATEPATTERNBRUSH: style, colour usage, then the DIB
    const TBytes d = LyingDib();
    body.insert(body.end(), d.begin(), d.end());
    w.Raw(0x0142, body);
    c.push_back({"wmf pattern brush whose bitmap lies", w.Bytes(), false});
  }
  {
    TWmfWriter w = Picture();
    TBytes d = Dib24(2, 2, {0, 0, 0, 0});
    d[0] = 200;  // header size beyond the bitmap
    w.StretchDib(0, 0, 50, 50, 2, 2, d);
    c.push_back({"dib header size past its record", w.Bytes(), false});
  }
  // EMF.
  c.push_back({"emf header cut", Cut(TEmfWriter(2540, 2540).Bytes(), 60), true});
  {
    TBytes b = TEmfWriter(2540, 2540).Bytes();
    b[4] = 0xF0;  // header size past the file
    b[5] = 0xFF;
    c.push_back({"emf header size past the end", b, true});
  }
  c.push_back({"emf empty frame", TEmfWriter(0, 2540).Bytes(), true});
  {
    TEmfWriter w(2540, 2540);
    w.Raw(43, TBytes(16, 0), 18);
    c.push_back({"emf record size not a multiple of four", w.Bytes(), false});
  }
  {
    TEmfWriter w(2540, 2540);
    w.Raw(43, TBytes(16, 0), 4);
    c.push_back({"emf record size below its header", w.Bytes(), false});
  }
  {
    TEmfWriter w(2540, 2540);
    w.Raw(43, TBytes(16, 0), 0x7FFFFFF0);
    c.push_back({"emf record past the end", w.Bytes(), false});
  }
  {
    TEmfWriter w(2540, 2540);
    TBytes body(16 + 4 + 8, 0);
    body[16] = 0xFF;  // 255 points announced
    w.Raw(86, body);
    c.push_back({"emf polygon count larger than the record", w.Bytes(), false});
  }
  {
    TEmfWriter w(2540, 2540);
    TBytes body;
    for (int i = 0; i < 4; ++i) Put32(body, 0);
    Put32(body, 2);  // two polygons
    Put32(body, 3);  // three points in all
    Put32(body, 3);
    Put32(body, 3);  // their counts add up to six
    for (int i = 0; i < 6; ++i) Put16(body, 1);
    w.Raw(91, body);
    c.push_back({"emf polypolygon counts disagree", w.Bytes(), false});
  }
  {
    TEmfWriter w(2540, 2540);
    w.TextOutW(0, 0, "abc");
    TBytes b = w.Bytes();
    b[88 + 44] = 0xFF;  // characters announced past the record
    c.push_back({"emf text past the record", b, false});
  }
  {
    TEmfWriter w(2540, 2540);
    w.StretchDiBits(0, 0, 50, 50, 2, 2, Dib24(2, 2, {0, 0, 0, 0}));
    TBytes b = w.Bytes();
    b[88 + 56] = 0xF0;  // bits offset past the record
    c.push_back({"emf bits offset past the record", b, false});
  }
  {
    TEmfWriter w(2540, 2540);
    w.StretchDiBits(0, 0, 50, 50, 2, 2, LyingDib());
    c.push_back({"emf dib whose header lies", w.Bytes(), false});
  }
  // The newer record families: every count or offset past what the file holds.
  // A record's fields may run on into the file's next bytes (as other players read them);
  // ones that run past the file's end fail.
  auto emf = [&](const char* name, uint32_t type, const TBytes& body, bool eof = true) {
    TEmfWriter w(2540, 2540);
    w.Raw(type, body);
    c.push_back({name, w.Bytes(8, eof), false});
  };
  {
    TBytes b;  // EXTSELECTCLIPRGN: a region of 100,000 rectangles in 48 bytes
    for (uint32_t v : {48u, 5u, 32u, 1u, 100000u, 1600000u, 0u, 0u, 10u, 10u, 0u, 0u, 10u, 10u}) Put32(b, v);
    emf("emf clip region count past the file", 75, b);
  }
  {
    TBytes b;  // POLYDRAW: 4 points given, their 4 type bytes missing, 1000 announced
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    Put32(b, 1000);
    for (int i = 0; i < 8; ++i) Put32(b, 1);
    emf("emf polydraw count past the file", 56, b);
  }
  {
    TBytes b;  // EXTCREATEPEN: a user style of 100,000 dash entries
    for (uint32_t v : {1u, 0u, 0u, 0u, 0u, 7u | 0x10000u, 5u, 0u, 0u, 0u, 100000u}) Put32(b, v);
    emf("emf pen dash entries past the file", 95, b);
  }
  {
    TBytes b(92, 0);  // BITBLT whose bitmap header lies past the file
    b[76] = 0x00, b[77] = 0x10;  // offset 4096
    b[80] = 40;
    emf("emf blit bitmap offset past the file", 76, b);
  }
  {
    TBytes b(120, 0);  // MASKBLT (copy through a mask) whose mask lies past the file
    b[32] = 0x20, b[33] = 0x00, b[34] = 0xCC, b[35] = 0xAA;
    b[76] = 120, b[80] = 40, b[84] = 160, b[88] = 0;
    b[104] = 0x00, b[105] = 0x10, b[108] = 40;
    const TBytes dib = Dib24(1, 1, {0});
    b.insert(b.end(), dib.begin(), dib.end());
    emf("emf mask past the file", 78, b);
  }
  {
    TBytes b;  // SETWORLDTRANSFORM cut after two of its six numbers
    Put32(b, 0x3F800000);
    Put32(b, 0);
    emf("emf world transform cut short at the end", 35, b, false);
  }
  {
    TBytes b;  // CREATEDIBPATTERNBRUSHPT whose bitmap header lies
    const TBytes dib = LyingDib();
    for (uint32_t v : {1u, 0u, 32u, 40u, 72u, uint32_t(dib.size() - 40)}) Put32(b, v);
    b.insert(b.end(), dib.begin(), dib.end());
    emf("emf pattern brush whose bitmap lies", 94, b);
  }
  {
    TBytes b;  // FILLRGN whose region is larger than the file
    for (uint32_t v : {0u, 0u, 0u, 0u, 4000u, 1u}) Put32(b, v);
    emf("emf fill region past the file", 71, b);
  }
  return c;
}

TEST(MetafileBadInput, EveryCaseAbortsWithoutTouchingMoreThanItMay) {
  for (const BadCase& c : Cases()) {
    TIEBitmap bitmap;
    bitmap.SetStorage(ibsMemory);
    bitmap.Allocate(3, 2, ibf24RGB);
    std::memset(bitmap.ScanLine(0), 0x55, 9);
    TIOParamsVals params(nullptr);
    params.Width = 3;
    params.FileType = ftPNG;
    TMemoryViewStream stream(c.bytes.data(), c.bytes.size());
    bool aborting = false;
    TProgressRec rec;
    rec.Aborting = &aborting;
    TIEReadArgs args{stream, bitmap, params, false, rec};
    args.MetaWidth = 60;
    args.MetaHeight = 40;
    ReadMetafile(args);
    EXPECT_TRUE(aborting) << c.name;
    if (c.headerFault) {
      EXPECT_EQ(bitmap.Width(), 3) << c.name;
      EXPECT_EQ(bitmap.ScanLine(0)[4], 0x55) << c.name;
      EXPECT_EQ(params.Width, 3) << c.name;
      EXPECT_EQ(params.FileType, ftPNG) << c.name;
    } else {
      EXPECT_EQ(bitmap.Width(), 59) << c.name << ": the raster stays with what was drawn";
    }
  }
}

TEST(MetafileBadInput, AFaultAfterValidDrawingKeepsTheDrawing) {
  TWmfWriter w = Picture();
  w.Rectangle(0, 0, 50, 100);
  w.Raw(0x0324, {200, 0, 1, 0});
  auto p = Play(w.Bytes(), 101, 101);
  EXPECT_TRUE(p->Aborting);
  ASSERT_EQ(p->Bitmap.Width(), 100);
  EXPECT_EQ(Rgb(p->Bitmap, 20, 50), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 80, 50), kWhite);
}

TEST(MetafileBadInput, HugeExtentsAreCappedAndPlayed) {
  TWmfWriter w;
  w.Placeable(-32768, -32768, 32767, 32767, 1);  // 65535 inches of picture
  w.CreateBrush(0, kRedRef, 0).CreatePen(0, 32767, kBlueRef).Select(0).Select(1);
  w.SetWindowExt(1, 1).Rectangle(-32768, -32768, 32767, 32767).Ellipse(-32768, -32768, 32767, 32767);
  auto p = Play(w.Bytes(), -1, -1);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(p->Bitmap.Width(), 2799);
  EXPECT_EQ(p->Bitmap.Height(), 2799);
}

TEST(MetafileBadInput, ParameterReadsOfBrokenHeadersAbort) {
  const TBytes bytes = Cut(Picture().Bytes(), 30);
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TIEBitmap bitmap;
  TIOParamsVals params(nullptr);
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  TIEReadArgs args{stream, bitmap, params, true, rec};
  ReadMetafile(args);
  EXPECT_TRUE(aborting);
  EXPECT_FALSE(bitmap.HasStorage());
}

TEST(MetafileBadInput, ProbesRecogniseOnlyTheirOwnHeaders) {
  const TBytes wmf = Picture().Bytes();
  const TBytes emf = TEmfWriter(2540, 2540).Bytes();
  const TBytes junk(100, 7);
  auto probe = [](bool (*p)(TStream&), const TBytes& b) {
    TMemoryViewStream s(b.data(), b.size());
    return p(s);
  };
  EXPECT_TRUE(probe(ProbeWMF, wmf));
  EXPECT_FALSE(probe(ProbeWMF, emf));
  EXPECT_FALSE(probe(ProbeWMF, junk));
  EXPECT_TRUE(probe(ProbeEMF, emf));
  EXPECT_FALSE(probe(ProbeEMF, wmf));
  EXPECT_FALSE(probe(ProbeEMF, junk));
}

}  // namespace
