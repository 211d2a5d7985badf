/*
 * Turns scroll-bar codes, wheel notches and MouseInteract changes into numbers for the image view,
 * using only the values passed in and the two parameter objects. The results are not clamped: a
 * line step can take the origin below 0 or past maxOrigin. For scroll and zoom steps, the zoom
 * factor makes one step at least one bitmap pixel or one unit.
 */
#include "view/view_input_rules.h"

#include <algorithm>

#include "view/view_geometry.h"

std::optional<int> IEScrollRequestOrigin(TScrollCode code, int thumbPos, int origin, int maxOrigin, int clientSize,
                                         double zf, double scale, const TIEScrollBarParams& params) {
  // One line step is one bitmap pixel in client pixels, and never less than 1 when zoomed out.
  const int step = std::max(IETrunc(zf), 1);
  switch (code) {
    // A step parameter of -1 means the default: one step for lines, and the client size for pages.
    // Otherwise the parameter is multiplied by step, so LineStep 3 at zf 2 moves 6.
    case scLineUp: return params.LineStep() == -1 ? origin - step : origin - step * params.LineStep();
    case scLineDown: return params.LineStep() == -1 ? origin + step : origin + step * params.LineStep();
    case scPageUp: return params.PageStep() == -1 ? origin - clientSize : origin - step * params.PageStep();
    case scPageDown: return params.PageStep() == -1 ? origin + clientSize : origin + step * params.PageStep();
    case scTop: return 0;
    case scBottom: return maxOrigin;
    case scTrack:
      // Empty tells the caller to leave the origin where it is during a drag.
      if (!params.ThumbTracking()) return std::nullopt;
      // scale converts the thumb position to zoomed pixels.
      return IETrunc(thumbPos * scale);
    case scPosition: return IETrunc(thumbPos * scale);
    default: return origin;
  }
}

int IEWheelDirection(int wheelDelta, const TIEMouseWheelParams& params) {
  const int d = wheelDelta > 0 ? -1 : 1;
  return params.InvertDirection() ? -d : d;
}

int IEWheelScrollAmount(int direction, const TIEMouseWheelParams& params, double zf, int clientHeight) {
  // Absolute steps count bitmap pixels, scaled by the truncated zoom factor.
  if (params.StepKind() == skAbsolute) return direction * params.StepValue() * std::max(IETrunc(zf), 1);
  // Percent steps are a share of the client height: 8 % of 500 moves 40, and at least 1.
  return direction * std::max(IERoundEven(clientHeight * static_cast<double>(params.StepValue()) / 100), 1);
}

double IEWheelZoomTarget(int direction, const TIEMouseWheelParams& params, double zoom) {
  // Absolute steps add or subtract percentage points of zoom.
  if (params.StepKind() == skAbsolute) return zoom + direction * params.StepValue();
  // Percent steps are relative: 8 % at zoom 250 changes it by 20. The minimum of 1 keeps small
  // zooms moving, since 8 % of 5 would round to 0.
  return zoom + direction * std::max(IERoundEven(params.StepValue() * zoom / 100), 1);
}

TIEMouseInteract IETrimMouseInteract(TIEMouseInteract oldSet, TIEMouseInteract newSet) {
  struct Rule {
    TIEMouseInteractItems added;
    TIEMouseInteract keep;
  };
  // Covers the bits of all eight items.
  constexpr TIEMouseInteract kAll = 0xFF;
  // The first rule, in this order, whose item was just turned on decides which items stay. For
  // example, adding miSelect to {miZoom, miScroll} gives {miZoom, miSelect}, and adding miZoom
  // keeps everything except polygon and magic wand selection.
  static constexpr Rule kRules[] = {
      {miScroll, IEMI(miZoom) | IEMI(miScroll)},
      {miSelect, IEMI(miZoom) | IEMI(miSelect)},
      {miSelectPolygon, IEMI(miSelectPolygon)},
      {miSelectCircle, IEMI(miZoom) | IEMI(miSelectCircle)},
      {miSelectLasso, IEMI(miZoom) | IEMI(miSelectLasso)},
      {miSelectZoom, IEMI(miZoom) | IEMI(miSelectZoom)},
      {miZoom, static_cast<TIEMouseInteract>(kAll & ~(IEMI(miSelectPolygon) | IEMI(miSelectMagicWand)))},
      {miSelectMagicWand, IEMI(miSelectMagicWand)},
  };
  // Only newly set bits count; a change that only removes items returns newSet unchanged.
  const TIEMouseInteract added = static_cast<TIEMouseInteract>(newSet & ~oldSet);
  for (const Rule& r : kRules)
    if (added & IEMI(r.added)) return static_cast<TIEMouseInteract>(newSet & r.keep);
  return newSet;
}
