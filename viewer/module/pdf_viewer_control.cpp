#include "pdf_viewer_control.h"

#include <exception>

#include "dispatch_args.h"

namespace viewer::module {

PdfViewerControl::PdfViewerControl(QWidget* parent) : PdfViewerWidget(parent) {
  setObjectName(QStringLiteral("foxitReaderControl"));
  // Only a document the user opened with the control's own button raises
  // the event; documents opened through member 15 do not, so a caller that
  // opens a file itself does not hear about it a second time.
  connect(this, &PdfViewerWidget::documentOpenedByUser, this, &PdfViewerControl::raiseOpenDocument);
  connect(&textReader(), &reading::PageTextReader::progressed, this, &PdfViewerControl::raiseTextReadingProgress);
}

DispatchResult PdfViewerControl::invoke(int dispId, const QVariantList& args) {
  // Nothing may unwind across the module boundary.
  try {
    return dispatch(dispId, args);
  } catch (const std::exception& e) {
    return Failed(QString::fromUtf8(e.what()));
  } catch (...) {
    return Failed(QStringLiteral("未知错误"));
  }
}

DispatchResult PdfViewerControl::dispatch(int dispId, const QVariantList& args) {
  switch (dispId) {
    case dispid::kOpenFile:
      return open(args);
    case dispid::kOpenProblem:
      return checkOpen(args);
    case dispid::kFilePath:
      return readFilePath(args);
    case dispid::kPageCount:
      return readPageCount(args);
    case dispid::kPageText:
      return readPageText(args);
    case dispid::kStartTextReading:
      return startReading(args);
    case dispid::kPageTextIfRead:
      return pageTextIfRead(args);
    case dispid::kStopTextReading:
      return stopReading(args);
    case dispid::kMember18:
    case dispid::kMember17:
      return acceptFlag(args);
    default:
      return Failed(QStringLiteral("未知的成员 %1").arg(dispId));
  }
}

void PdfViewerControl::setEventSink(EventSink sink) { sink_ = std::move(sink); }

// (path, password = "") -> bool. A failed open leaves no document.
DispatchResult PdfViewerControl::open(const QVariantList& args) {
  if (const QString e = CountError(args, 1, 2); !e.isEmpty()) return Failed(e);
  const auto path = AsString(args.at(0));
  const auto password = args.size() > 1 ? AsString(args.at(1)) : std::optional<QString>(QString());
  if (!path || !password) return Failed(QStringLiteral("参数类型错误：文件名和密码须为文本"));
  QString error;
  return Succeeded(openDocument(*path, *password, &error));
}

// (path, password = "") -> why the file would not open, or "".
DispatchResult PdfViewerControl::checkOpen(const QVariantList& args) {
  if (const QString e = CountError(args, 1, 2); !e.isEmpty()) return Failed(e);
  const auto path = AsString(args.at(0));
  const auto password = args.size() > 1 ? AsString(args.at(1)) : std::optional<QString>(QString());
  if (!path || !password) return Failed(QStringLiteral("参数类型错误：文件名和密码须为文本"));
  return Succeeded(openProblem(*path, *password));
}

DispatchResult PdfViewerControl::readFilePath(const QVariantList& args) const {
  if (const QString e = CountError(args, 0, 0); !e.isEmpty()) return Failed(e);
  return Succeeded(filePath());
}

DispatchResult PdfViewerControl::readPageCount(const QVariantList& args) const {
  if (const QString e = CountError(args, 0, 0); !e.isEmpty()) return Failed(e);
  return Succeeded(pageCount());
}

DispatchResult PdfViewerControl::readPageText(const QVariantList& args) {
  if (const QString e = CountError(args, 1, 1); !e.isEmpty()) return Failed(e);
  const auto index = AsInt(args.at(0));
  if (!index) return Failed(QStringLiteral("参数类型错误：页码须为整数"));
  const auto text = pageText(*index);
  if (!text) return Failed(QStringLiteral("页码 %1 超出范围 (共 %2 页)").arg(*index).arg(pageCount()));
  return Succeeded(*text);
}

// Members 18 and 17 take one Boolean and change nothing: page text is read
// straight from the document, so no view state has to be set up first.
DispatchResult PdfViewerControl::acceptFlag(const QVariantList& args) const {
  if (const QString e = CountError(args, 1, 1); !e.isEmpty()) return Failed(e);
  if (!AsBool(args.at(0))) return Failed(QStringLiteral("参数类型错误：须为布尔值"));
  return Succeeded();
}

namespace {

QString EndName(reading::PageTextReader::End end) {
  switch (end) {
    case reading::PageTextReader::End::Running: return {};
    case reading::PageTextReader::End::Done: return QStringLiteral("done");
    case reading::PageTextReader::End::PageBudget: return QStringLiteral("pages");
    case reading::PageTextReader::End::TimeBudget: return QStringLiteral("time");
    case reading::PageTextReader::End::Failed: return QStringLiteral("failed");
    case reading::PageTextReader::End::NotStarted: return QStringLiteral("stopped");
  }
  return {};
}

}  // namespace

DispatchResult PdfViewerControl::startReading(const QVariantList& args) {
  if (const QString e = CountError(args, 0, 0); !e.isEmpty()) return Failed(e);
  return Succeeded(startTextReading());
}

DispatchResult PdfViewerControl::stopReading(const QVariantList& args) {
  if (const QString e = CountError(args, 0, 0); !e.isEmpty()) return Failed(e);
  const bool stopped = stopTextReading();
  // Whoever waits for a page hears that it will not come.
  if (stopped) raiseTextReadingProgress();
  return Succeeded(stopped);
}

// (page index) -> {"state", "text", "end", ...}: the text once read (with
// whether it was recognised, or why it could not be), "pending" while it is
// to come, "ended" when reading stopped before that page.
DispatchResult PdfViewerControl::pageTextIfRead(const QVariantList& args) {
  if (const QString e = CountError(args, 1, 1); !e.isEmpty()) return Failed(e);
  const auto index = AsInt(args.at(0));
  if (!index) return Failed(QStringLiteral("参数类型错误：页码须为整数"));
  awaitPageText(*index);
  const reading::PageTextReader& reader = textReader();
  QVariantMap answer{{QStringLiteral("end"), EndName(reader.end())},
                     {QStringLiteral("recognising"), reader.recognisingPage() == *index},
                     {QStringLiteral("notices"), reader.notices()}};
  if (const auto text = reader.page(*index)) {
    answer[QStringLiteral("state")] = QStringLiteral("read");
    answer[QStringLiteral("text")] = *text;
    answer[QStringLiteral("recognised")] = reader.recognised(*index);
    answer[QStringLiteral("unreadable")] = reader.unreadable(*index);
  } else {
    answer[QStringLiteral("state")] =
        reader.end() == reading::PageTextReader::End::Running ? QStringLiteral("pending") : QStringLiteral("ended");
  }
  return Succeeded(answer);
}

void PdfViewerControl::raiseTextReadingProgress() {
  const reading::PageTextReader& reader = textReader();
  if (sink_) sink_(eventid::kOnTextReadingProgress, {reader.pagesRead(), reader.pageCount(), EndName(reader.end())});
}

void PdfViewerControl::raiseOpenDocument(const QString& filePath) {
  if (sink_) sink_(eventid::kOnOpenDocument, {filePath});
}

}  // namespace viewer::module
