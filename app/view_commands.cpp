// TfrmZentrix: the viewer's commands — zoom, pan, fullscreen, next and previous picture,
// rotate and flip — their View menu, tool buttons and keys, and the wheel over the picture.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "app/main_window.h"
#include "app/settings_store.h"
#include "app/view_glyphs.h"
#include "image/ie_orientation.h"
#include "platform/bitmap.h"
#include "view/image_view.h"

namespace {

// Read by LoadViewSettings and written by SetAutoOrient; the saved choice carries across runs only
// while both use this key.
constexpr const char* kAutoOrientKey = "View/AutoOrient";

// One row per command: the object name that CreateViewMenu and AddViewButton look up, the caption,
// the icon factory, the keys that trigger it (possibly none) and the member function it runs.
struct TViewCommand {
  const char* name;
  const char* caption;
  QIcon (*glyph)();
  std::initializer_list<QKeySequence> keys;
  void (TfrmZentrix::*run)();
};

}  // namespace

void TfrmZentrix::CreateViewActions() {
  // The names here must match those listed in CreateViewMenu and those passed to AddViewButton,
  // because findChild returns nullptr for a name that no action carries.
  static const TViewCommand commands[] = {
      {"ZoomIn1", "Zoom In", ZoomInGlyph,
       {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Equal),
        QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
       &TfrmZentrix::ZoomIn},
      {"ZoomOut1", "Zoom Out", ZoomOutGlyph,
       {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus),
        QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
       &TfrmZentrix::ZoomOut},
      {"ActualSize1", "Actual Size (100 %)", ActualSizeGlyph,
       {QKeySequence(Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::KeypadModifier | Qt::Key_1)},
       &TfrmZentrix::ZoomActualSize},
      {"FitToWindow1", "Fit to Window", FitGlyph,
       {QKeySequence(Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_0)}, &TfrmZentrix::ZoomToFit},
      {"FullScreen1", "Full Screen", FullScreenGlyph, {QKeySequence(Qt::Key_F11)}, &TfrmZentrix::ToggleFullScreen},
      {"PreviousPicture1", "Previous Picture", PreviousGlyph, {QKeySequence(Qt::Key_PageUp)},
       &TfrmZentrix::PreviousPicture},
      {"NextPicture1", "Next Picture", NextGlyph, {QKeySequence(Qt::Key_PageDown)}, &TfrmZentrix::NextPicture},
      {"RotateLeft1", "Rotate Left", RotateLeftGlyph, {QKeySequence(Qt::CTRL | Qt::Key_L)}, &TfrmZentrix::RotateLeft},
      {"RotateRight1", "Rotate Right", RotateRightGlyph, {QKeySequence(Qt::CTRL | Qt::Key_R)},
       &TfrmZentrix::RotateRight},
      {"FlipHorizontal1", "Flip Horizontal", FlipHorizontalGlyph, {}, &TfrmZentrix::FlipHorizontal},
      {"FlipVertical1", "Flip Vertical", FlipVerticalGlyph, {}, &TfrmZentrix::FlipVertical},
  };
  for (const TViewCommand& c : commands) {
    auto* a = new QAction(c.glyph(), c.caption, this);
    a->setObjectName(c.name);
    a->setShortcuts(QList<QKeySequence>(c.keys));
    a->setShortcutContext(Qt::WindowShortcut);
    // shortcut() returns only the first key, so the tooltip reads e.g. "Zoom In (+)" even though
    // =, Ctrl+= and the rest work too. Flip Horizontal and Flip Vertical have no keys, so they
    // show the bare caption.
    const QString key = a->shortcut().toString(QKeySequence::NativeText);
    a->setToolTip(key.isEmpty() ? QString(c.caption) : QString("%1 (%2)").arg(c.caption, key));
    auto run = c.run;
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    addAction(a);  // the keys work with the menu bar hidden too
  }
  // Esc leaves fullscreen only: elsewhere it belongs to whatever has the focus.
  auto* leave = new QAction("Leave Full Screen", this);
  leave->setObjectName("LeaveFullScreen1");
  leave->setShortcut(QKeySequence(Qt::Key_Escape));
  // Stays disabled until changeEvent enables it on entering fullscreen, so at other times this
  // action does not claim Esc.
  leave->setEnabled(false);
  connect(leave, &QAction::triggered, this, [this] {
    if (isFullScreen()) ToggleFullScreen();
  });
  addAction(leave);

  // Arrows, Home and End move over a picture larger than the window.
  struct TScrollKey {
    Qt::Key key;
    int dx, dy;
  };
  // A value of ±1 is one step in that direction; ±2 means as far as that edge.
  static const TScrollKey scrolls[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1},
                                       {Qt::Key_Down, 0, 1},  {Qt::Key_Home, -2, -2}, {Qt::Key_End, 2, 2}};
  for (const TScrollKey& s : scrolls) {
    auto* a = new QAction(this);
    a->setShortcut(QKeySequence(s.key));
    connect(a, &QAction::triggered, this, [this, s] {
      // One arrow step is a tenth of the window; Home and End go to the edges.
      const int stepX = std::max(16, image_->ClientWidth() / 10), stepY = std::max(16, image_->ClientHeight() / 10);
      const int far = 1 << 28;
      // Home becomes ScrollBy(−2^28, −2^28), which ScrollBy's clamp turns into origin (0, 0); End
      // passes +2^28.
      ScrollBy(std::abs(s.dx) == 2 ? s.dx / 2 * far : s.dx * stepX, std::abs(s.dy) == 2 ? s.dy / 2 * far : s.dy * stepY);
    });
    addAction(a);
  }

  auto* orient = new QAction("Auto-Orient (EXIF)", this);
  orient->setObjectName("AutoOrient1");
  orient->setCheckable(true);
  // The check starts from autoorient_, so LoadViewSettings must run before this for it to match
  // the saved value. The action is not added to the window, so it is reached only through the View
  // menu.
  orient->setChecked(autoorient_);
  connect(orient, &QAction::toggled, this, [this](bool on) { SetAutoOrient(on); });
}

void TfrmZentrix::CreateViewMenu(QMenu* view) {
  // An empty name adds a separator; every other name must be an action created in
  // CreateViewActions.
  for (const char* name : {"ZoomIn1", "ZoomOut1", "ActualSize1", "FitToWindow1", "", "FullScreen1", "",
                           "PreviousPicture1", "NextPicture1", "", "RotateLeft1", "RotateRight1", "FlipHorizontal1",
                           "FlipVertical1", "AutoOrient1"}) {
    if (*name == '\0')
      view->addSeparator();
    else
      view->addAction(findChild<QAction*>(name));
  }
}

QToolButton* TfrmZentrix::AddViewButton(QWidget* panel, const char* actionName, int x) {
  auto* b = new QToolButton(panel);
  b->setDefaultAction(findChild<QAction*>(actionName));
  b->setObjectName(QString(actionName).replace("1", "Btn"));
  b->setGeometry(x, 2, 25, 25);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

void TfrmZentrix::LoadViewSettings() {
  autoorient_ = TSettingsStore().Value(kAutoOrientKey, true).toBool();
}

void TfrmZentrix::SetAutoOrient(bool on) {
  // Keeps the menu check in step when the call comes from elsewhere. setChecked emits toggled,
  // which re-enters this method with the same value. The inner call stores, saves and reloads, and
  // the outer one then returns at the next test, so the picture loads once.
  if (auto* a = findChild<QAction*>("AutoOrient1"); a != nullptr && a->isChecked() != on) a->setChecked(on);
  if (on == autoorient_) return;
  autoorient_ = on;
  TSettingsStore().SetValue(kAutoOrientKey, on);  // the program's one settings file
  // The shown picture follows the option at once.
  if (!current_.isEmpty() && QFileInfo::exists(current_)) LoadPicture(current_, nullptr);
}

// ---- zoom and pan

void TfrmZentrix::SetFitting(bool on) {
  image_->SetAutoFit(on);
  image_->SetAutoStretch(on);
  image_->SetAutoShrink(on);
}

void TfrmZentrix::ZoomAbout(double zoom, int x, int y) {
  if (zoom <= 0 || image_->IsEmpty()) return;
  const double old = image_->Zoom() / 100;
  // The bitmap point under (x, y) before the change stays under it afterwards.
  const double bx = (image_->ViewOriginX() + x - image_->ImageLeft()) / old;
  const double by = (image_->ViewOriginY() + y - image_->ImageTop()) / old;
  image_->LockUpdate();
  // Choosing a zoom ends fit-to-window mode; ZoomToFit turns it back on.
  SetFitting(false);
  image_->SetZoom(zoom);
  // The new origin uses the zoom the view reports after SetZoom, and ImageLeft and ImageTop as
  // they stand at that point.
  const double f = image_->Zoom() / 100;
  image_->SetViewOrigin(static_cast<int>(std::lround(bx * f - (x - image_->ImageLeft()))),
                        static_cast<int>(std::lround(by * f - (y - image_->ImageTop()))));
  image_->UnlockUpdate();
  UpdateDragCursor();
  UpdateStatus();
}

void TfrmZentrix::ZoomStep(double zoom) {
  // One deliberate step: the filtered frame at once. The delayed filter is for the wheel,
  // whose notches come in bursts.
  const bool delay = image_->DelayZoomFilter();
  image_->SetDelayZoomFilter(false);
  ZoomAbout(zoom, image_->ClientWidth() / 2, image_->ClientHeight() / 2);
  image_->SetDelayZoomFilter(delay);
}

void TfrmZentrix::ZoomIn() { ZoomStep(IEZoomInTarget(image_->Zoom())); }
void TfrmZentrix::ZoomOut() { ZoomStep(IEZoomOutTarget(image_->Zoom())); }
void TfrmZentrix::ZoomActualSize() { ZoomStep(100); }

void TfrmZentrix::ZoomToFit() {
  SetFitting(true);
  image_->Update();
  UpdateDragCursor();
  UpdateStatus();
}

void TfrmZentrix::ScrollBy(int dx, int dy) {
  // The sum is taken in 64 bits and clamped to 0..INT32_MAX, so origin + 2^28 cannot overflow. For
  // example, origin 50 with dx −80 gives 0.
  const auto add = [](int a, int b) { return static_cast<int>(std::clamp<int64_t>(int64_t{a} + b, 0, INT32_MAX)); };
  image_->SetViewOrigin(add(image_->ViewOriginX(), dx), add(image_->ViewOriginY(), dy));
}

void TfrmZentrix::UpdateDragCursor() {
  const TPoint max = image_->GetMaxViewOrigin();
  // Shows a hand cursor when the picture can be panned in either direction, and viewcursor_
  // otherwise.
  const bool pannable = max.X > 0 || max.Y > 0;
  const TCursor want = pannable ? crHand : viewcursor_;
  if (image_->Cursor() != want) image_->SetCursor(want);
}

bool TfrmZentrix::eventFilter(QObject* watched, QEvent* event) {
  if (watched == image_->Widget() && event->type() == QEvent::Wheel) {
    auto* e = static_cast<QWheelEvent*>(event);
    // Touch pads send small deltas: whole notches are zoom steps.
    wheelrest_ += e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    const QPoint p = e->position().toPoint() - image_->Widget()->contentsRect().topLeft();
    // 120 is one wheel notch in Qt's angleDelta units. Small deltas add up in wheelrest_ across
    // events: three touch-pad deltas of 40 make one zoom step, while one delta of 360 makes three
    // steps, each about the same point p. Any remainder below 120 is kept for the next event.
    while (std::abs(wheelrest_) >= 120) {
      const int notch = wheelrest_ > 0 ? 120 : -120;
      wheelrest_ -= notch;
      const int d = IEWheelDirection(notch, image_->WheelParams());
      ZoomAbout(IEWheelZoomTarget(d, image_->WheelParams(), image_->Zoom()), p.x(), p.y());
    }
    e->accept();
    return true;
  }
  // An event filter sees the Resize before the widget does, so the cursor and status refresh is
  // queued to run after the view has taken its new size.
  if (watched == image_->Widget() && event->type() == QEvent::Resize) QMetaObject::invokeMethod(this, [this] {
      UpdateDragCursor();
      UpdateStatus();
    }, Qt::QueuedConnection);
  return QMainWindow::eventFilter(watched, event);
}

// ---- fullscreen

void TfrmZentrix::ToggleFullScreen() {
  if (isFullScreen()) {
    if (wasmaximized_)
      showMaximized();
    else
      showNormal();
  } else {
    // Remembered so that leaving fullscreen returns a window that was maximized to the maximized
    // state.
    wasmaximized_ = isMaximized();
    showFullScreen();
  }
}

void TfrmZentrix::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // Fullscreen shows the picture alone.
    const bool full = isFullScreen();
    // This runs on every state change, however fullscreen was entered or left, so the bars, the
    // Esc action and the caption follow it.
    menuBar()->setVisible(!full);
    if (speedpanel_ != nullptr) speedpanel_->setVisible(!full);
    statusBar()->setVisible(!full);
    if (auto* leave = findChild<QAction*>("LeaveFullScreen1")) leave->setEnabled(full);
    if (auto* a = findChild<QAction*>("FullScreen1")) a->setText(full ? "Leave Full Screen" : "Full Screen");
  }
  QMainWindow::changeEvent(event);
}

// ---- next and previous

bool TfrmZentrix::StepPicture(int direction) {
  QStringList skipped;
  bool shown = false;
  // Walks from the neighbouring entry in the given direction until one loads or the list ends. At
  // the last entry, Next runs no iteration and reports "No next picture". browseindex_ moves only
  // on a successful load.
  for (int i = browseindex_ + direction; i >= 0 && i < browse_.size(); i += direction) {
    // A list entry that is not the folder walk's start gets -1 + 1 = 0 for Next.
    QString why;
    if (LoadPicture(browse_[i], &why) != TLoadOutcome::Failed) {
      browseindex_ = i;
      shown = true;
      break;
    }
    skipped << QString("%1 (%2)").arg(QFileInfo(browse_[i]).fileName(), why);
  }
  QString msg;
  if (!skipped.isEmpty()) msg = "Skipped: " + skipped.join(", ");
  // Example: two failures followed by the end of the list give "No next picture. Skipped: a.png
  // (why), b.png (why)". Failures followed by a success give the Skipped list alone, for ten
  // seconds.
  if (!shown) msg = (direction > 0 ? "No next picture" : "No previous picture") + (msg.isEmpty() ? "" : ". " + msg);
  if (!msg.isEmpty()) statusBar()->showMessage(msg, 10000);
  return shown;
}

void TfrmZentrix::NextPicture() { StepPicture(1); }
void TfrmZentrix::PreviousPicture() { StepPicture(-1); }

// ---- rotate and flip

void TfrmZentrix::Orient(int orientation) {
  if (image_->IsEmpty()) return;
  // Cursor and status are refreshed whether or not the turn succeeded. A 4000 × 3000 picture
  // turned a quarter becomes 3000 × 4000, which changes how far it can be panned.
  if (!image_->Orient(orientation)) statusBar()->showMessage("Not enough memory to turn the picture", 10000);
  UpdateDragCursor();
  UpdateStatus();
}

void TfrmZentrix::RotateLeft() { Orient(ieoRotateLeft); }
void TfrmZentrix::RotateRight() { Orient(ieoRotateRight); }
void TfrmZentrix::FlipHorizontal() { Orient(ieoFlipHorizontal); }
void TfrmZentrix::FlipVertical() { Orient(ieoFlipVertical); }
