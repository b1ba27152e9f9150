#pragma once

// A Chinese stand-in for a paragraph's translation, of `length` characters,
// varied by `seed` so that paragraphs do not all share one text.

#include <QString>

inline QString ChineseOfLength(int length, int seed) {
  static const QString sentence = QStringLiteral(
      "本段的译文由基准测试生成，长度约为原文的一半，用来检验排版与写入的速度。"
      "读者可以对照左侧的原文逐段阅读，链接与书签仍然指向原来的页面。");
  QString text;
  for (int i = 0; text.size() < length; ++i) text += sentence.at((seed * 7 + i) % sentence.size());
  return text;
}
