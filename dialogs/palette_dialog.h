// DUvezoZuPaletteDialog: picks one entry of a palette. Entries are 16 by 16 cells, 32 to a
// row; moving the mouse over a cell chooses it, a click takes the chosen colour.
#pragma once
#include <QDialog>
#include <vector>

#include "image/ie_types.h"

class QPushButton;

class DUvezoZuPaletteDialog : public QDialog {
 public:
  explicit DUvezoZuPaletteDialog(QWidget* parent = nullptr);

  void SetPalette(const TIERGB* entries, int count);
  int Count() const { return static_cast<int>(entries_.size()); }
  // The chosen entry, -1 while none is.
  int Chosen() const { return chosen_; }
  TIERGB ChosenColor() const;
  // The entry under a point of the form, -1 outside every cell.
  int CellAt(const QPoint& p) const;
  // Runs modally; true only when a colour was taken.
  bool Execute();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::vector<TIERGB> entries_;
  int chosen_ = -1;
  QPushButton* cancel_ = nullptr;
};
