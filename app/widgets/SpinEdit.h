#pragma once

#include <QSpinBox>

// A spin edit: a range whose minimum and maximum are both 0 means unbounded. Any integer
// can be typed; the value is limited to the range when it is set and when the control loses
// focus (typing 1000 into 0..999 ends at 999); a text that is no integer reads as the minimum.
class SpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit SpinEdit(QWidget* parent = nullptr);
  // Sets the range; (0, 0) means unbounded.
  void SetRange(int minimum, int maximum);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& input) const override;

 private:
  int declaredMinimum_ = 0;  // the minimum as given to SetRange (0 when unbounded)
};
