// The SANE bridge's own dialog: every active option of the device, Scan and Close.
// Object names: "SaneOptionsDialog", "ScanButton", "CloseButton"; each option's widget carries
// the option's SANE name ("resolution", "mode").
#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "twain/sane/sane_device.h"

class QWidget;

class TSaneOptionsDialog : public QDialog {
 public:
  TSaneOptionsDialog(TSaneDevice& device, const QString& title, std::function<void()> scan,
                     std::function<void()> close, std::function<void()> changed, QWidget* parent = nullptr);
  // Re-reads every option into its widget (after a change some options appear or vanish).
  void Reload();
  void SetScanning(bool scanning);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeEditor(int option);
  void Changed();

  TSaneDevice& device_;
  std::function<void()> close_;
  std::function<void()> changed_;
  std::vector<std::pair<int, QWidget*>> editors_;
  QWidget* scanButton_ = nullptr;
  bool reloading_ = false;
};
