// TIECommonDialog: a component that runs a file dialog modally and turns what happens in it
// into notifications and events. On this platform the dialog window is a QDialog built by
// the descendant; the base keeps its handle while it is shown and runs it modally.
#pragma once
#include <cstdint>
#include <functional>

#include "io/msg_language.h"
#include "platform/component.h"

class QDialog;
class QWidget;

using THelpContext = int;
using TNotifyEventFn = std::function<void(void* Sender)>;
using TCloseQueryEvent = std::function<void(void* Sender, bool& CanClose)>;

class TIECommonDialog : public TComponent {
 public:
  explicit TIECommonDialog(TComponent* owner = nullptr);
  ~TIECommonDialog() override;

  virtual bool Execute() = 0;

  // ---- published properties
  TMsgLanguage MsgLanguage() const { return msglanguage_; }
  void SetMsgLanguage(TMsgLanguage v) { msglanguage_ = v; }
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool v) { ctl3d_ = v; }
  THelpContext HelpContext() const { return helpcontext_; }
  void SetHelpContext(THelpContext v) { helpcontext_ = v; }
  bool ShowPlacesBar() const { return showplacesbar_; }
  void SetShowPlacesBar(bool v) { showplacesbar_ = v; }
  bool ExtendedDialog() const { return extendeddialog_; }
  void SetExtendedDialog(bool v) { extendeddialog_ = v; }

  TNotifyEventFn OnClose;
  TNotifyEventFn OnShow;

  // The dialog window while it is shown; null otherwise.
  QDialog* Handle() const { return handle_; }
  // The window the dialog is modal to; null: the active window.
  QWidget* OwnerWindow() const { return ownerwindow_; }
  void SetOwnerWindow(QWidget* w) { ownerwindow_ = w; }
  // The child template the dialog is laid out from; empty for the base.
  const char* TemplateName() const { return template_; }

 protected:
  // Runs the dialog window modally: the active window is remembered and activated again
  // afterwards, whatever happens. Answers the dialog's result code.
  virtual int TaskModalDialog(QDialog& dialog);

  virtual void DoClose();
  virtual void DoShow();
  virtual bool DoCanClose();
  virtual void DoSelectionChange() {}
  virtual void DoFolderChange() {}
  virtual void DoTypeChange() {}

  void SetHandle(QDialog* d) { handle_ = d; }
  void SetTemplateName(const char* name) { template_ = name; }

 private:
  TMsgLanguage msglanguage_ = msSystem;
  bool ctl3d_ = true;
  THelpContext helpcontext_ = 0;
  bool showplacesbar_ = true;
  bool extendeddialog_ = true;
  QDialog* handle_ = nullptr;
  QWidget* ownerwindow_ = nullptr;
  const char* template_ = nullptr;
};
