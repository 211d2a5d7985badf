/*
 * Two arrow buttons stacked in one widget. Auto-repeat makes a held arrow emit clicked repeatedly,
 * and each emission reaches OnClick through Click. NoFocus keeps keyboard focus in the
 * neighbouring edit while the arrows are pressed.
 */
#include "print/up_down.h"

#include <QToolButton>

TIEUpDown::TIEUpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setObjectName("Up");
  down_->setObjectName("Down");
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(6, 6));
  }
  connect(up_, &QToolButton::clicked, this, [this] { Click(btNext); });
  connect(down_, &QToolButton::clicked, this, [this] { Click(btPrev); });
  resize(17, 21);
}

// With no handler set, a press does nothing.
void TIEUpDown::Click(TUDBtnType button) {
  if (OnClick) OnClick(this, button);
}

void TIEUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An odd height gives the extra pixel to the down arrow: at 21 pixels the up arrow gets 10 and
  // the down arrow 11.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}
