/*
 * Wraps a control's numbered invoke interface in typed methods. Requests go out through call(),
 * which checks that the widget is alive, invokes the control and turns a failed result into
 * ViewerError; the method then converts the returned QVariant. Events come back through the sink
 * set in the constructor and leave as signals. The guarded widget pointer stands for the life of
 * the raw control pointer, so new methods should go through call() and not use control_ directly.
 */
#include "viewer/foxit_reader_sdk.h"

#include "viewer/viewer_error.h"

namespace viewer {

TFoxitReaderSDK::TFoxitReaderSDK(ViewerDispatch* control, QObject* parent)
    : QObject(parent), control_(control), widget_(control ? control->widget() : nullptr) {
  // With a null control widget_ is null too, so a later call throws in call() before control_ is
  // touched.
  if (!control_) return;
  // The sink may outlive this wrapper inside the control; the guard makes it
  // a no-op then.
  QPointer<TFoxitReaderSDK> self(this);
  control_->setEventSink([self](int eventId, const QVariantList& args) {
    if (self) self->receiveEvent(eventId, args);
  });
}

QWidget* TFoxitReaderSDK::widget() const { return widget_; }

bool TFoxitReaderSDK::OpenFile(const QString& path, const QString& password) {
  return call(dispid::kOpenFile, {path, password}).toBool();
}

QString TFoxitReaderSDK::OpenProblem(const QString& path, const QString& password) {
  return call(dispid::kOpenProblem, {path, password}).toString();
}

QString TFoxitReaderSDK::filePath() { return call(dispid::kFilePath).toString(); }

int TFoxitReaderSDK::pageCount() { return call(dispid::kPageCount).toInt(); }

QString TFoxitReaderSDK::pageText(int pageIndex) { return call(dispid::kPageText, {pageIndex}).toString(); }

bool TFoxitReaderSDK::StartTextReading() { return call(dispid::kStartTextReading).toBool(); }

bool TFoxitReaderSDK::StopTextReading() { return call(dispid::kStopTextReading).toBool(); }

TFoxitReaderSDK::PageTextState TFoxitReaderSDK::PageTextIfRead(int pageIndex) {
  const QVariantMap answer = call(dispid::kPageTextIfRead, {pageIndex}).toMap();
  const QString state = answer.value(QStringLiteral("state")).toString();
  PageTextState result;
  // A state that is neither "read" nor "ended", or is absent because the answer is no map, counts
  // as Pending. Absent keys below give empty texts and false.
  result.kind = state == u"read" ? PageTextState::Read
                : state == u"ended" ? PageTextState::Ended
                                    : PageTextState::Pending;
  result.text = answer.value(QStringLiteral("text")).toString();
  result.end = answer.value(QStringLiteral("end")).toString();
  result.recognising = answer.value(QStringLiteral("recognising")).toBool();
  result.recognised = answer.value(QStringLiteral("recognised")).toBool();
  result.unreadable = answer.value(QStringLiteral("unreadable")).toString();
  result.notices = answer.value(QStringLiteral("notices")).toStringList();
  return result;
}

void TFoxitReaderSDK::member18(bool value) { call(dispid::kMember18, {value}); }

void TFoxitReaderSDK::member17(bool value) { call(dispid::kMember17, {value}); }

QVariant TFoxitReaderSDK::call(int dispId, const QVariantList& args) {
  if (!widget_) {
    throw ViewerError(QStringLiteral("PDF查看控件已不存在 (成员 %1)").arg(dispId));
  }
  const DispatchResult result = control_->invoke(dispId, args);
  if (!result.ok) {
    // The error text is put in last, so a percent sign and digit inside it are not taken for a
    // placeholder.
    throw ViewerError(QStringLiteral("PDF查看控件调用失败 (成员 %1)：%2").arg(dispId).arg(result.error));
  }
  return result.value;
}

// An event with an unknown id or an unfitting number of arguments is dropped: opening needs at
// least one, progress exactly three.
void TFoxitReaderSDK::receiveEvent(int eventId, const QVariantList& args) {
  if (eventId == eventid::kOnOpenDocument && !args.isEmpty()) {
    emit OnOpenDocument(args.first().toString());
  }
  if (eventId == eventid::kOnTextReadingProgress && args.size() == 3) {
    emit OnTextReadingProgress(args[0].toInt(), args[1].toInt(), args[2].toString());
  }
}

}  // namespace viewer
