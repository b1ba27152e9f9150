// quorvel-pagedraw: draws the view's pages of one PDF, one request at a time,
// apart from the window (page_draw_protocol.h), within the readers' memory
// budget. A page that outgrows it ends this process, not the window.

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <cstdio>
#include <optional>

#include "page_draw_protocol.h"
#include "reading/reader_process.h"

namespace {

using namespace viewer::module;

struct Request {
  int page = -1;
  QSize size;
};

// "DRAW <page> <width> <height>"; nothing for anything else.
std::optional<Request> ParseRequest(const QByteArray& line, int pages) {
  // Splitting at single spaces makes a doubled space an extra empty field, so such a line fails
  // the count of four.
  const QList<QByteArray> fields = line.trimmed().split(' ');
  if (fields.size() != 4 || fields.at(0) != "DRAW") return std::nullopt;
  bool ok[3] = {};
  const Request request{fields.at(1).toInt(&ok[0]), QSize(fields.at(2).toInt(&ok[1]), fields.at(3).toInt(&ok[2]))};
  if (!ok[0] || !ok[1] || !ok[2] || request.page < 0 || request.page >= pages) return std::nullopt;
  // isEmpty() refuses zero and negative sides. The product is taken in 64 bits, since 65536 x
  // 65536 would overflow an int and slip under the limit.
  if (request.size.isEmpty() || qint64(request.size.width()) * request.size.height() > kMaxDrawPixels)
    return std::nullopt;
  return request;
}

void Draw(QPdfDocument& document, const Request& request) {
  const QImage image =
      document.render(request.page, request.size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QByteArray page = QByteArray::number(request.page);
  // A failed render gives a null image of size 0x0, which differs from the requested size.
  if (image.size() != request.size) {
    reading::WriteRecord("FAILED " + page + '\n');
    return;
  }
  reading::WriteRecord("IMAGE " + page + ' ' + QByteArray::number(image.width()) + ' ' +
              QByteArray::number(image.height()) + '\n');
  // Rows are written without padding, as the reader counts exactly width * height * 4 bytes after
  // the header: 20000 for 100 x 50.
  const qsizetype rowBytes = qsizetype(image.width()) * 4;
  for (int y = 0; y < image.height(); ++y)
    std::fwrite(image.constScanLine(y), 1, size_t(rowBytes), stdout);
  // Output to a pipe is buffered in blocks; without the flush the end of the image could wait here
  // while the view waits for it.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const auto app = reading::StartHelper(argc, argv);
  const QStringList args = app->arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: %s FILE.pdf  (on stdin: the password line, then DRAW requests)\n", kPageDrawName);
    return 2;
  }
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return 2;
  QPdfDocument document;
  // The password line comes first on the input, so it must be read before the request loop starts.
  document.setPassword(QString::fromUtf8(reading::ReadPassword(input)));
  if (document.load(args.at(1)) != QPdfDocument::Error::None) {
    reading::WriteRecord("END open\n");
    return 1;
  }
  const int pages = document.pageCount();
  reading::WriteRecord("READY " + QByteArray::number(pages) + '\n');
  for (QByteArray line = input.readLine(); !line.isEmpty(); line = input.readLine()) {
    // A line that does not parse is skipped without a reply. A blank line still holds its line
    // feed, so the loop ends at the end of input and not there.
    if (const auto request = ParseRequest(line, pages)) Draw(document, *request);
  }
  return 0;
}
