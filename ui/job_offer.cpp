/*
 * Builds a question box, shows it and returns at once; the answer comes later through
 * buttonClicked, which runs the callback only for the take button.
 */
#include "ui/job_offer.h"

#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "messages/message_box.h"

namespace ui {

QMessageBox* ShowOffer(QWidget* parent, const QString& text, const QString& takeCaption, std::function<void()> take) {
  const QString title = QLatin1String(messages::kApplicationTitle);
  if (messages::AutomationMode()) {
    const QByteArray line = QStringLiteral("message-box: %1: %2\n").arg(title, text).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // A piped stdout is buffered, so without the flush a reader would see the line late.
    std::fflush(stdout);
  }
  auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("jobOffer"));
  // The returned pointer dangles once the box has closed, so a caller keeping it needs a QPointer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  QPushButton* takeButton = box->addButton(takeCaption, QMessageBox::AcceptRole);
  takeButton->setObjectName(QStringLiteral("jobOfferTake"));
  box->addButton(QStringLiteral("不用了"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("jobOfferLeave"));
  box->setDefaultButton(takeButton);
  QObject::connect(box, &QMessageBox::buttonClicked, box, [takeButton, take = std::move(take)](QAbstractButton* pressed) {
    // With an empty `take` the button merely closes the box.
    if (pressed == takeButton && take) take();
  });
  box->show();
  return box;
}

}  // namespace ui
