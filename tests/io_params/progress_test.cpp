// The progress record helpers every codec uses.
#include <gtest/gtest.h>

#include <vector>

#include "io/codec_types.h"

namespace {

// per is the percentage that one unit of work stands for, units is the number of units done, and
// expected is the integer the handler should receive.
struct ProgressCase {
  double per;
  int units;
  int expected;
};

class ReportProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ReportProgressTest, FiresTruncatedPercentageWithSender) {
  int sender = 0;
  std::vector<int> seen;
  void* seenSender = nullptr;
  TProgressRec rec;
  rec.Sender = &sender;
  rec.per = GetParam().per;
  rec.fOnProgress = [&](void* s, int per) {
    seenSender = s;
    seen.push_back(per);
  };
  // ReportProgress calls fOnProgress once, passing Sender and per*units truncated toward zero. For
  // example, 12.5*3 = 37.5 gives 37, (100/3)*2 gives 66, (100/480)*479 ≈ 99.8 gives 99, and 0
  // units give 0.
  ReportProgress(rec, GetParam().units);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], GetParam().expected);
  EXPECT_EQ(seenSender, &sender);
}

INSTANTIATE_TEST_SUITE_P(Truncation, ReportProgressTest,
                         ::testing::Values(ProgressCase{12.5, 3, 37}, ProgressCase{100.0 / 3, 1, 33},
                                           ProgressCase{100.0 / 3, 2, 66}, ProgressCase{0.9, 10, 9},
                                           ProgressCase{100.0 / 480, 479, 99}, ProgressCase{1.0, 0, 0},
                                           ProgressCase{100.0 / 7, 7, 100}));

TEST(ProgressRec, NoEventIsNotAnError) {
  TProgressRec rec;
  rec.per = 10;
  // With no handler and no Aborting flag, reporting does nothing, and Aborted still answers false.
  ReportProgress(rec, 5);
  EXPECT_FALSE(Aborted(rec));
}

TEST(ProgressRec, SetAbortingRaisesTheFlagAndKeepsTheFirstReason) {
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  EXPECT_FALSE(Aborted(rec));
  SetAborting(rec, "truncated colour table");
  // A second SetAborting leaves the first reason in place, so Reason names the earliest failure.
  SetAborting(rec, "later effect");
  EXPECT_TRUE(aborting);
  EXPECT_TRUE(Aborted(rec));
  EXPECT_STREQ(rec.Reason, "truncated colour table");
}

TEST(ProgressRec, HandlerSettingTheFlagStopsWithoutReason) {
  bool aborting = false;
  TProgressRec rec;
  rec.Aborting = &aborting;
  rec.per = 1;
  // The handler may raise the flag itself. Aborted then answers true, but Reason stays null
  // because SetAborting never ran.
  rec.fOnProgress = [&](void*, int) { aborting = true; };
  ReportProgress(rec, 1);
  EXPECT_TRUE(Aborted(rec));
  EXPECT_EQ(rec.Reason, nullptr);
}

TEST(ProgressRec, WithoutAFlagAFailureStillStops) {
  TProgressRec rec;
  // Without an Aborting pointer, SetAborting still marks the record as aborted, and a null reason
  // is replaced by "aborted".
  SetAborting(rec, nullptr);
  EXPECT_TRUE(Aborted(rec));
  EXPECT_STREQ(rec.Reason, "aborted");
}

}  // namespace
