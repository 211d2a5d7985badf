// The interaction rules: scroll-bar requests, wheel steps and the MouseInteract trimming.
#include <gtest/gtest.h>

#include "view/view_input_rules.h"

TEST(ViewInputRules, ParameterDefaults) {
  const TIEScrollBarParams s;
  EXPECT_EQ(s.LineStep(), -1);
  EXPECT_EQ(s.PageStep(), -1);
  EXPECT_TRUE(s.ThumbTracking());
  const TIEMouseWheelParams w;
  EXPECT_FALSE(w.InvertDirection());
  EXPECT_EQ(w.WheelAction(), waZoom);
  EXPECT_EQ(w.StepKind(), skPercent);
  EXPECT_EQ(w.StepValue(), 8);
  EXPECT_FALSE(w.ZoomAtCursor());
}

TEST(ViewInputRules, ScrollRequests) {
  TIEScrollBarParams def;
  TIEScrollBarParams steps;
  steps.SetLineStep(3);
  steps.SetPageStep(10);
  TIEScrollBarParams noTrack;
  noTrack.SetThumbTracking(false);
  struct Case {
    TScrollCode code;
    const TIEScrollBarParams* params;
    double zf;
    int expected;  // -999: ignored
  };
  // origin 100, max 400, client 60, scale 0.5, thumb at 300.
  const Case cases[] = {
      {scLineUp, &def, 1.0, 99},       {scLineDown, &def, 1.0, 101},    {scLineDown, &def, 3.7, 103},
      {scLineDown, &def, 0.25, 101},   {scLineUp, &steps, 2.0, 94},     {scLineDown, &steps, 2.0, 106},
      {scPageUp, &def, 2.0, 40},       {scPageDown, &def, 2.0, 160},    {scPageUp, &steps, 2.0, 80},
      {scPageDown, &steps, 2.0, 120},  {scTop, &def, 1.0, 0},           {scBottom, &def, 1.0, 400},
      {scTrack, &def, 1.0, 150},       {scTrack, &noTrack, 1.0, -999},  {scPosition, &noTrack, 1.0, 150},
      {scEndScroll, &def, 1.0, 100},
  };
  for (const Case& c : cases) {
    const std::optional<int> r = IEScrollRequestOrigin(c.code, 300, 100, 400, 60, c.zf, 0.5, *c.params);
    if (c.expected == -999) {
      EXPECT_FALSE(r.has_value()) << int(c.code);
    } else {
      ASSERT_TRUE(r.has_value()) << int(c.code);
      EXPECT_EQ(*r, c.expected) << int(c.code) << " zf " << c.zf;
    }
  }
}

TEST(ViewInputRules, Wheel) {
  TIEMouseWheelParams p;
  EXPECT_EQ(IEWheelDirection(120, p), -1);
  EXPECT_EQ(IEWheelDirection(-120, p), 1);
  p.SetInvertDirection(true);
  EXPECT_EQ(IEWheelDirection(120, p), 1);
  p.SetInvertDirection(false);
  // Zoom by 8 % of the current zoom, at least 1.
  EXPECT_EQ(IEWheelZoomTarget(1, p, 100), 108);
  EXPECT_EQ(IEWheelZoomTarget(-1, p, 100), 92);
  EXPECT_EQ(IEWheelZoomTarget(1, p, 5), 6);
  EXPECT_EQ(IEWheelZoomTarget(1, p, 31.25), 31.25 + 2);  // RoundEven(2.5) = 2
  p.SetStepKind(skAbsolute);
  EXPECT_EQ(IEWheelZoomTarget(-1, p, 50), 42);
  // Scrolling: absolute steps grow with the zoom factor; percent steps are of the client height.
  EXPECT_EQ(IEWheelScrollAmount(1, p, 3.5, 200), 24);
  EXPECT_EQ(IEWheelScrollAmount(-1, p, 0.5, 200), -8);
  p.SetStepKind(skPercent);
  EXPECT_EQ(IEWheelScrollAmount(1, p, 1, 200), 16);
  EXPECT_EQ(IEWheelScrollAmount(1, p, 1, 5), 1);
  EXPECT_EQ(IEWheelScrollAmount(-1, p, 1, 25), -2);  // RoundEven(2.0)
}

TEST(ViewInputRules, MouseInteractTrimming) {
  const TIEMouseInteract Z = IEMI(miZoom), S = IEMI(miScroll), Sel = IEMI(miSelect), P = IEMI(miSelectPolygon),
                         C = IEMI(miSelectCircle), SZ = IEMI(miSelectZoom), MW = IEMI(miSelectMagicWand),
                         L = IEMI(miSelectLasso);
  struct Case {
    TIEMouseInteract oldSet, newSet, expected;
  };
  const Case cases[] = {
      {0, Z | S, Z | S},                        // scroll added: zoom and scroll kept
      {Z, Z | S | Sel, Z | S},                  // scroll rule comes first
      {Z | S, Z | S | Sel, Z | Sel},            // select added: scroll dropped
      {Z | S, Z | S | P, P},                    // polygon alone
      {Z | S, Z | S | C, Z | C},
      {Z, Z | L | S, Z | S},                    // two added: the first rule wins
      {Z | S, Z | S | L, Z | L},
      {Z, Z | SZ | Sel, Z | Sel},
      {Z | Sel, Z | Sel | SZ, Z | SZ},
      {S | P | MW, S | P | MW | Z, Z | S},      // zoom added: polygon and wand dropped
      {Z, Z | MW, MW},
      {Z | S, Z, Z},                            // nothing added: taken whole
      {Z | S | Sel, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IETrimMouseInteract(c.oldSet, c.newSet), c.expected) << c.oldSet << "->" << c.newSet;
}
