// TAboutBox: the product, its version and build, the product link and the disclaimer.
#pragma once
#include <QDialog>
#include <QLabel>
#include <functional>

// A label that answers a click (the product link).
class TLinkLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

inline constexpr const char* kProductLink = "https://www.quorvel.example/zentrix";

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* owner);

  // Opens the link label's caption in the default browser.
  void productLinkClick();
};
