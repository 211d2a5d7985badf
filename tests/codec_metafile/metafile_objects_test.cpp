// The WMF object table: creates take the lowest free slot, a full table drops them, and the
// cost of a create does not grow with the table (a full table once made every create scan
// all 65535 slots, so a few megabytes of records took minutes).
#include <gtest/gtest.h>

#include "tests/codec_metafile/metafile_test_util.h"

namespace {

TWmfWriter Picture() {
  TWmfWriter w;
  w.Placeable(0, 0, 100, 100, 96);
  return w;
}

}  // namespace

TEST(MetafileObjects, CreateTakesTheLowestFreeSlotAfterADelete) {
  TWmfWriter w = Picture();
  // Slots 0, 1, 2: red, green, blue brushes; slot 1 deleted, then a yellow one takes it.
  w.CreateBrush(0, kRedRef, 0).CreateBrush(0, kGreenRef, 0).CreateBrush(0, kBlueRef, 0).Delete(1);
  w.CreateBrush(0, kYellowRef, 0).CreatePen(5, 0, 0).Select(3);  // the null pen went into slot 3
  w.Select(1).Rectangle(0, 0, 50, 100).Select(2).Rectangle(50, 0, 100, 100);
  const auto p = Play(w.Bytes(4), 101, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 25, 50), kYellow);
  EXPECT_EQ(Rgb(p->Bitmap, 75, 50), kBlue);
}

TEST(MetafileObjects, AFullTableDropsCreatesUntilASlotIsFreed) {
  TWmfWriter w = Picture();
  w.CreateBrush(0, kRedRef, 0).CreatePen(5, 0, 0).Select(1);  // table of two: full
  w.CreateBrush(0, kBlueRef, 0);                              // dropped
  w.Select(0).Rectangle(0, 0, 50, 100);
  w.Delete(0).CreateBrush(0, kGreenRef, 0).Select(0).Rectangle(50, 0, 100, 100);
  const auto p = Play(w.Bytes(2), 101, 101);
  ASSERT_FALSE(p->Aborting) << p->Reason;
  EXPECT_EQ(Rgb(p->Bitmap, 25, 50), kRed);
  EXPECT_EQ(Rgb(p->Bitmap, 75, 50), kGreen);
}

// The two files of the report: 65535 declared objects with 100,000 pens (the table fills,
// then every create meets a full table), and 1,000,000 six-byte palettes. Both must play in
// time proportional to their records; ctest's timeout catches a return of the scan.
TEST(MetafileObjects, ManyCreatesOnAFullTableStayLinear) {
  {
    TWmfWriter w = Picture();
    for (int i = 0; i < 100000; ++i) w.CreatePen(0, 1, static_cast<uint32_t>(i));
    // The pens were kept: slot 65534 holds pen 65534, drawn in its colour (0x00FFFE).
    w.Select(65534).MoveTo(0, 50).LineTo(100, 50);
    const auto p = Play(w.Bytes(65535), 101, 101);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_GT(CountColor(p->Bitmap, 0xFEFF00, 0, 0, 100, 100), 90);
  }
  {
    TWmfWriter w = Picture();
    for (int i = 0; i < 1000000; ++i) w.Raw(0x00F7, {});
    w.CreateBrush(0, kRedRef, 0).Select(65535).Rectangle(0, 0, 100, 100);  // no slot left: nothing drawn
    const auto p = Play(w.Bytes(65535), 101, 101);
    ASSERT_FALSE(p->Aborting) << p->Reason;
    EXPECT_EQ(Rgb(p->Bitmap, 50, 50), kWhite);
  }
}
