#pragma once
// Text-side helpers of OCR: tidying what the recogniser returns, and the
// message for missing language data. No Tesseract here, so they are cheap to test.

#include <QString>
#include <QStringList>

namespace ocr {

// Removes the runs of U+0020 that the recogniser puts between two CJK
// characters, where CJK means Han ideographs (every block, the supplementary
// planes included), CJK symbols and punctuation (。、「」), full-width forms
// (，！？：；（）), kana and bopomofo. Spaces next to Latin letters or digits
// ("使用 Qt 6") and line breaks stay.
QString WithoutSpacesBetweenCjk(const QString& text);

// One Chinese sentence naming the Debian packages that hold the missing
// language data, for example "无法识别扫描页：缺少文字识别数据，请安装
// tesseract-ocr-chi-sim。"; empty when nothing is missing.
QString MissingOcrDataMessage(const QStringList& packages);

}  // namespace ocr
