/*
 * Builds the About dialog from widgets at fixed positions: a sunken panel with the product
 * picture, name, version and build labels, a clickable link and a word-wrapped warranty
 * disclaimer, plus an Ok button that accepts the dialog. The link label's click callback calls
 * productLinkClick, which finds the label again by its object name and opens its text as a URL.
 */
#include "app/about_box.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "app/app_glyphs.h"

namespace {

constexpr const char* kDisclaimer =
    "This software is provided \"as is\", without warranty of any kind, express or implied, "
    "including but not limited to the warranties of merchantability, fitness for a particular "
    "purpose and noninfringement. In no event shall the authors or copyright holders be liable "
    "for any claim, damages or other liability arising from, out of or in connection with the "
    "software or its use.";

// Places the label under parent at x, y and sizes it to its text.
QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(x, y);
  label->adjustSize();
  return label;
}

}  // namespace

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // OnClick fires only for a left-button release still inside the label, so dragging off the label
  // cancels the click. An empty OnClick is skipped.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(398, 350);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  panel->setGeometry(8, 8, 382, 296);

  auto* picturePanel = new QFrame(panel);
  picturePanel->setObjectName("Panel2");
  picturePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picturePanel->setGeometry(8, 8, 164, 144);
  auto* picture = new QLabel(picturePanel);
  picture->setObjectName("ProgramIcon");
  picture->setPixmap(ProductPicture());
  picture->setGeometry(2, 2, 160, 140);
  picture->adjustSize();

  QLabel* product = Label(panel, "ProductName", "Zentrix", 184, 16);
  QFont big = product->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  product->setFont(big);
  // The label is sized again because the larger bold font changed the text's extent.
  product->adjustSize();
  Label(panel, "Copyright", "A 'Quorvel' Production", 184, 52);
  Label(panel, "Version", "Version 1.0", 184, 76);
  Label(panel, "Build", "Build 200606190938", 184, 96);
  auto* link = new TLinkLabel(kProductLink, panel);
  link->setObjectName("productLink");
  link->setStyleSheet("color: blue;");
  QFont underlined = link->font();
  underlined.setUnderline(true);
  link->setFont(underlined);
  link->setCursor(Qt::PointingHandCursor);
  link->move(8, 160);
  link->adjustSize();
  link->OnClick = [this] { productLinkClick(); };

  auto* comments = new QLabel(kDisclaimer, panel);
  comments->setObjectName("Comments");
  comments->setWordWrap(true);
  comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  comments->setGeometry(8, 186, 366, 102);

  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName("cmdOk");
  ok->setDefault(true);
  ok->setGeometry(161, 314, 75, 25);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // The dialog is centred on the primary screen. Without one, it keeps its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

void TAboutBox::productLinkClick() {
  // Relies on the object name set in the constructor. The label's text is the URL.
  const auto* link = findChild<QLabel*>("productLink");
  QDesktopServices::openUrl(QUrl(link->text()));
}
