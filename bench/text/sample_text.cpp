/*
 * Builds repeatable mixed-language text from a seeded random generator. Both public functions
 * create one generator and hand it by reference to each Line call, so every draw depends on the
 * earlier ones. Adding, dropping or reordering a draw, or editing a word list, therefore changes
 * the text a seed gives.
 */
#include "sample_text.h"

#include <QRandomGenerator>

namespace text::bench {

namespace {

const QStringList& Words() {
  static const QStringList words = {
      QStringLiteral("the"), QStringLiteral("translation"), QStringLiteral("of"),
      QStringLiteral("document"), QStringLiteral("page"), QStringLiteral("reader"),
      QStringLiteral("value"), QStringLiteral("3.14"), QStringLiteral("2024"),
      QStringLiteral("line"), QStringLiteral("system"), QStringLiteral("and"),
      QStringLiteral("文档"), QStringLiteral("翻译"), QStringLiteral("页面"),
      QStringLiteral("文本处理"), QStringLiteral("第3章"), QStringLiteral("机器"),
      QStringLiteral("结果"), QStringLiteral("人工智能"), QStringLiteral("数据"),
  };
  return words;
}

const QStringList& Ends() {
  static const QStringList ends = {
      QStringLiteral("."), QStringLiteral("。"), QStringLiteral("?"), QStringLiteral("！"),
      QStringLiteral(";"), QStringLiteral("…"), QStringLiteral("；"), QStringLiteral("？"),
  };
  return ends;
}

QString Line(QRandomGenerator& random, int width) {
  const QStringList& words = Words();
  QString line;
  // The length is tested before appending, so a line can overshoot: at width 70, one of 69
  // characters still gains a space and a word.
  while (line.size() < width) {
    if (!line.isEmpty()) line += u' ';
    line += words.at(random.bounded(int(words.size())));
    if (random.bounded(6) == 0) line += Ends().at(random.bounded(int(Ends().size())));
  }
  return line;
}

}  // namespace

QString BrokenLinesText(qint64 utf8Bytes, quint32 seed) {
  QRandomGenerator random(seed);
  QString text;
  text.reserve(utf8Bytes);
  qint64 bytes = 0;
  while (bytes < utf8Bytes) {
    const QString line = Line(random, 30 + random.bounded(50));
    text += line;
    text += QStringLiteral("\r\n");
    if (random.bounded(12) == 0) text += QStringLiteral("\r\n");
    // Counts the line and its own CR LF but not a blank line's two bytes, so paragraph breaks come
    // on top of the requested size.
    bytes += line.toUtf8().size() + 2;
  }
  return text;
}

QStringList SampleLines(int count, int width, quint32 seed) {
  QRandomGenerator random(seed);
  QStringList lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) lines.append(Line(random, width));
  return lines;
}

}  // namespace text::bench
