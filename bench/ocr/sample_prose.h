#pragma once
// Known prose for the scanned pages of the OCR benchmark: ordinary
// paragraphs with punctuation and numbers, in English and in simplified Chinese.

#include <QStringList>

namespace ocr_bench {

QStringList EnglishParagraphs();
QStringList ChineseParagraphs();

}  // namespace ocr_bench
