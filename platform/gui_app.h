// The Qt application object that fonts need. Programs without windows make one on the
// offscreen platform; library code asks whether one exists before it touches a font, since
// Qt ends the process when a font is made without one.
#pragma once
#include <memory>

// True when a GUI application object exists, so fonts and text metrics can be used.
bool GuiApplicationExists();

// Makes an application object (a widget application) on the offscreen platform, so no
// display is needed, unless one exists already; it lives as long as this object.
class THeadlessApplication {
 public:
  THeadlessApplication();
  ~THeadlessApplication();
  THeadlessApplication(const THeadlessApplication&) = delete;
  THeadlessApplication& operator=(const THeadlessApplication&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
