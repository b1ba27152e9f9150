#pragma once
// The submission sequences of the three translators: open the service's
// page, write the text into its input element, press its submit element.
// The result is picked up later by the ResultCollector.

#include <QString>
#include <QUrl>

#include "web/document_translation.h"
#include "web/service_settings.h"

namespace text {
class PdfTextSource;
}

namespace web {

class PageDriver;
class TranslationHost;

// Texts the user sees.
inline constexpr char16_t kTooLongNotice[] = u"超过2万字，太长了，精简些吧";
inline constexpr char16_t kErrorText[] = u"翻译程序出现错误，请重试。";
inline constexpr char16_t kUnsupportedFormatNotice[] = u"不支持该文件格式";

// Translator 1's limit and what is kept of a longer text, in code points.
inline constexpr qsizetype kTranslator1Limit = 20000;
inline constexpr qsizetype kTranslator1Kept = 18000;

enum class Direction { EnglishToChinese, ChineseToEnglish };

// As much of a PDF's text as decides what translator 1 is sent and whether
// the user is told it is too long: pages past that are not read.
QString PdfTextForTranslator1(text::PdfTextSource& source);


class Translators {
 public:
  Translators(TranslationHost& host, PageDriver& driver, const ServiceSettings& settings);

  QUrl translator1Address() const;
  QUrl translator2Address(Direction direction) const;
  QUrl translator3Address() const;
  // Where whole-document parts go: translator 1 for English to Chinese,
  // translator 2 for Chinese to English.
  PartPage partPage(Direction direction) const;

  void SubmitToTranslator1(QString text, bool withSourceText);
  // The caller has already opened translator 2's page.
  void SubmitTextToTranslator2(const QString& text);
  void SubmitFileToTranslator2(const QString& path);
  void SubmitToTranslator3(const QString& text);

  // How many times a service's translate button has been pressed.
  int submissions() const { return submissions_; }

 private:
  // Runs the steps on the page; any failure puts the error text into the
  // result editor, except the window closing, which goes on up.
  template <typename Steps>
  void guarded(Steps steps);
  QStringList documentLines(const QString& path);

  TranslationHost& host_;
  PageDriver& driver_;
  ServiceSettings settings_;
  int submissions_ = 0;
};

}  // namespace web
