#pragma once
// While a file is dragged over the window, a light veil with a hint shows
// that the window takes it.

#include <QLabel>

namespace ui {

class DropOverlay : public QLabel {
  Q_OBJECT
 public:
  explicit DropOverlay(QWidget* covered);
  void showFor(const QString& fileName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ui
