// Tfieprnform2: the compact print dialog. Grouped controls on the left (margins, position,
// size, gamma, and the unit selector for the selectable units), the page preview on the
// right, OK (prints one page and closes), Cancel and Printer Setup below.
#pragma once
#include "print/print_form.h"

class QGroupBox;
class QLabel;
class QPushButton;

class Tfieprnform2 : public TIEPrintForm {
  Q_OBJECT

 public:
  explicit Tfieprnform2(QWidget* parent = nullptr);
  ~Tfieprnform2() override;

  TMsgLanguage Language() const { return language_; }
  void SetLanguage(TMsgLanguage language) override;
  void SetMeasureUnit(TIEDialogsMeasureUnit unit) override;

  // The unit selector changed: the six length edits are converted to the new unit.
  void ChangeUnit();
  // The margins group and the two unit labels in the current unit.
  void UpdateUnitCaptions();

 protected:
  void FormActivate() override;
  QObject* PrintControl() const override;
  std::string PrinterSetupCaption() const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void SizeModeChange();
  QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w = 44);

  TMsgLanguage language_ = msSystem;
  QGroupBox *groupbox1_ = nullptr, *groupbox2_ = nullptr, *groupbox3_ = nullptr, *groupbox4_ = nullptr,
            *groupbox5_ = nullptr, *groupbox6_ = nullptr;
  QLabel *label1_ = nullptr, *label2_ = nullptr, *label3_ = nullptr, *label4_ = nullptr, *label5_ = nullptr,
         *label6_ = nullptr, *label7_ = nullptr, *label8_ = nullptr, *label9_ = nullptr, *label10_ = nullptr;
  TIEUpDown *updown5_ = nullptr, *updown6_ = nullptr;
  QComboBox* unitcombo_ = nullptr;
  QPushButton *button1_ = nullptr, *button2_ = nullptr, *button4_ = nullptr;
};
