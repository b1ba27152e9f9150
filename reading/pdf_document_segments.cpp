#include "reading/pdf_document_segments.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include "reading/interruption.h"
#include "reading/page_text_protocol.h"
#include "reading/page_text_reader.h"
#include "text/text.h"

namespace reading {

namespace {

// Pages read are told this often at most: a fast reader sends hundreds a
// second.
constexpr qint64 kReportEveryMs = 200;

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

QList<core::PageBox> BoxesOf(const PageParagraphs& paragraphs) {
  QList<core::PageBox> boxes;
  for (const PageParagraph& paragraph : paragraphs)
    boxes.append({paragraph.start, paragraph.length, paragraph.box, paragraph.textSize, paragraph.bold});
  return boxes;
}

// Why a reading that ended short of the document's end is not used: a job
// must not translate half a document as if it were whole.
QString ShortReading(const QString& path, const QString& readerProgram, const PageTextReader& reader) {
  // A reader that is missing says nothing about the file: it must not be
  // called damaged.
  if (reader.pageCount() < 0 && !QFileInfo(readerProgram).isExecutable())
    return QStringLiteral(u"无法读取 %1：找不到读取PDF文字的程序 %2，请重新安装本程序")
        .arg(Shown(path), Shown(readerProgram));
  if (reader.pageCount() < 0 || reader.pagesRead() == 0) return text::PdfOpenFailure(path);
  const QString where = QStringLiteral(u"（读到第 %1 页，共 %2 页）").arg(reader.pagesRead()).arg(reader.pageCount());
  if (reader.end() == PageTextReader::End::TimeBudget)
    return QStringLiteral(u"读取 PDF 文件超过了时间限制：%1%2").arg(Shown(path), where);
  return QStringLiteral(u"读取 PDF 文件时出错，文件可能已损坏：%1%2").arg(Shown(path), where);
}

}  // namespace

SegmentsOutcome ReadPdfDocumentSegments(const QString& path, const QString& readerProgram,
                                        const std::function<void(const QString&)>& report,
                                        Interruption& interruption) {
  const QString name = QFileInfo(path).fileName();
  report(QStringLiteral(u"正在读取 %1…").arg(name));
  PageTextReader reader(readerProgram);
  reader.setParagraphsWanted(true);
  // A drop's budget guards the window against a file whose pages cost
  // minutes; a whole-document reading is asked for, can be stopped, and reads
  // every page twice (text, then paragraph boxes): a 2400-page manual takes
  // about a minute of processor on a busy machine.
  reader.setCpuBudgetSeconds(kWholeDocumentCpuBudgetSeconds);
  QEventLoop loop;
  QElapsedTimer sinceReport;
  int reported = 0;
  QObject::connect(&reader, &PageTextReader::progressed, &loop, [&] {
    if (reader.end() != PageTextReader::End::Running) {
      loop.quit();
      return;
    }
    if (reader.pagesRead() == reported || (sinceReport.isValid() && sinceReport.elapsed() < kReportEveryMs)) return;
    reported = reader.pagesRead();
    sinceReport.start();
    report(QStringLiteral(u"正在读取 %1：第 %2/%3 页…").arg(name).arg(reported).arg(reader.pageCount()));
  });
  reader.start(path, QString());
  reader.readWithoutView();
  // A reader that could not even start has ended already.
  if (reader.end() == PageTextReader::End::Running) interruption.run(loop);
  if (interruption.interrupted()) return {};

  SegmentsOutcome outcome;
  const PageTextReader::End end = reader.end();
  if (end != PageTextReader::End::Done && end != PageTextReader::End::PageBudget) {
    outcome.error = ShortReading(path, readerProgram, reader);
    return outcome;
  }
  QStringList pages;
  QList<QList<core::PageBox>> boxes;
  for (int page = 0; page < reader.pagesRead(); ++page) {
    pages.append(reader.page(page).value_or(QString()));
    boxes.append(BoxesOf(reader.paragraphs(page)));
  }
  report(QStringLiteral(u"正在整理 %1 的段落…").arg(name));
  outcome.segments = core::SegmentsOfPages(pages, boxes);
  outcome.ok = true;
  return outcome;
}

}  // namespace reading
