// TIEUpDown: a pair of arrow buttons beside an edit. It keeps no position of its own: every
// press is handed to OnClick with the arrow that was pressed (btNext: up, btPrev: down).
#pragma once
#include <QWidget>
#include <functional>

#include "print/print_numbers.h"

class QToolButton;

class TIEUpDown : public QWidget {
  Q_OBJECT

 public:
  explicit TIEUpDown(QWidget* parent = nullptr);

  // Presses one arrow, as the user does.
  void Click(TUDBtnType button);

  std::function<void(TIEUpDown* Sender, TUDBtnType Button)> OnClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};
