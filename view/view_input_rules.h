// What the image view's scroll bars, wheel and mouse modes do, as pure rules: the parameter
// objects, the origin a scroll-bar request asks for, the wheel steps and how a new
// MouseInteract set is trimmed.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/custom_control.h"

enum TIEMouseInteractItems : uint8_t {
  miZoom,
  miScroll,
  miSelect,
  miSelectPolygon,
  miSelectCircle,
  miSelectZoom,
  miSelectMagicWand,
  miSelectLasso
};
// Set of TIEMouseInteractItems, as bits 1 << item.
using TIEMouseInteract = uint16_t;
constexpr TIEMouseInteract IEMI(TIEMouseInteractItems item) { return static_cast<TIEMouseInteract>(1u << item); }

enum TIEWheelAction : uint8_t { waNone, waScroll, waZoom };
enum TIEWheelStepKind : uint8_t { skAbsolute, skPercent };

class TIEScrollBarParams {
 public:
  int LineStep() const { return linestep_; }
  void SetLineStep(int v) { linestep_ = v; }
  int PageStep() const { return pagestep_; }
  void SetPageStep(int v) { pagestep_ = v; }
  bool ThumbTracking() const { return thumbtracking_; }
  void SetThumbTracking(bool v) { thumbtracking_ = v; }

 private:
  int linestep_ = -1;
  int pagestep_ = -1;
  bool thumbtracking_ = true;
};

class TIEMouseWheelParams {
 public:
  bool InvertDirection() const { return invert_; }
  void SetInvertDirection(bool v) { invert_ = v; }
  TIEWheelAction WheelAction() const { return action_; }
  void SetWheelAction(TIEWheelAction v) { action_ = v; }
  TIEWheelStepKind StepKind() const { return kind_; }
  void SetStepKind(TIEWheelStepKind v) { kind_ = v; }
  int StepValue() const { return step_; }
  void SetStepValue(int v) { step_ = v; }
  bool ZoomAtCursor() const { return zoomatcursor_; }
  void SetZoomAtCursor(bool v) { zoomatcursor_ = v; }

 private:
  bool invert_ = false;
  TIEWheelAction action_ = waZoom;
  TIEWheelStepKind kind_ = skPercent;
  int step_ = 8;
  bool zoomatcursor_ = false;
};

// The origin (one axis) a scroll-bar request asks for; empty when the request is ignored
// (a thumb drag without thumb tracking). scale is zoomed pixels per scroll-bar unit.
std::optional<int> IEScrollRequestOrigin(TScrollCode code, int thumbPos, int origin, int maxOrigin, int clientSize,
                                         double zf, double scale, const TIEScrollBarParams& params);

// Wheel direction: -1 when rolled away from the user (positive delta), +1 toward, negated
// when inverted.
int IEWheelDirection(int wheelDelta, const TIEMouseWheelParams& params);
// Vertical origin change of one scroll notch.
int IEWheelScrollAmount(int direction, const TIEMouseWheelParams& params, double zf, int clientHeight);
// Zoom target of one zoom notch.
double IEWheelZoomTarget(int direction, const TIEMouseWheelParams& params, double zoom);

// The set MouseInteract keeps when changed from oldSet to newSet.
TIEMouseInteract IETrimMouseInteract(TIEMouseInteract oldSet, TIEMouseInteract newSet);
