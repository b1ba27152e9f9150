#pragma once
// The submissions to the translators: open the service's page, write the
// text into its input element, press its translate element, each step as the
// translator's definition says. One routine runs any definition. The result
// is picked up later by the ResultCollector.

#include <QString>
#include <QUrl>

#include "web/service_settings.h"
#include "web/translator_definition.h"

namespace text {
class PdfTextSource;
}

namespace web {

class PageDriver;
class ServerTranslator;
class TranslationHost;

// Texts the user sees.
inline constexpr char16_t kTooLongNotice[] = u"超过2万字，太长了，精简些吧";
inline constexpr char16_t kErrorText[] = u"翻译程序出现错误，请重试。";
inline constexpr char16_t kUnsupportedFormatNotice[] = u"不支持该文件格式";

// Translator 1's built-in limit and what is kept of a longer text, in code points.
inline constexpr qsizetype kTranslator1Limit = 20000;
inline constexpr qsizetype kTranslator1Kept = 18000;


class Translators {
 public:
  Translators(TranslationHost& host, PageDriver& driver, const ServiceSettings& settings);

  QUrl translator1Address() const;
  QUrl translator2Address(Direction direction) const;
  QUrl translator3Address() const;

  // As much of a PDF's text as decides what translator 1 is sent and whether
  // the user is told it is too long: pages past that are not read.
  QString PdfTextForTranslator1(text::PdfTextSource& source) const;
  // The same of the pane's text: of a TXT still being read, its start.
  QString PaneTextForTranslator1() const;

  void SubmitToTranslator1(QString text, bool withSourceText);
  // The caller has already opened translator 2's page.
  void SubmitTextToTranslator2(const QString& text);
  void SubmitFileToTranslator2(const QString& path);
  void SubmitToTranslator3(const QString& text);

  // Translator 4, the translation server; null when none is configured.
  void setServer(ServerTranslator* server) { server_ = server; }
  bool serverTakesDrops() const;
  // Puts the server's translation into the result editor part by part as it
  // arrives, or the error text in place of all of it;
  // gives the failure's cause, empty when there was none.
  QString SubmitToServer(const QString& text, Direction direction);

  // Translator 0, 1 or 2 as the settings define it.
  const TranslatorDefinition& definition(int index) const { return definitions_[index]; }

  // How many times a service's translate button has been pressed.
  int submissions() const { return submissions_; }

 private:
  // How a command reaches the routine.
  struct Road {
    bool opensPage = true;   // else the caller has opened it (and tested the text)
    bool compare = false;    // show the source text beside the result
    bool document = false;   // a whole document: unguarded, with the document waits
  };
  void submit(const TranslatorDefinition& d, Direction direction, QString text, const Road& road);
  // The page steps of a submission.
  void pageSteps(const TranslatorDefinition& d, const QString& text, const Road& road);

  // Runs the steps on the page; any failure puts the error text into the
  // result editor, except the window closing, which goes on up.
  template <typename Steps>
  void guarded(Steps steps);
  QStringList documentLines(const QString& path);

  TranslationHost& host_;
  PageDriver& driver_;
  ServiceSettings settings_;
  QList<TranslatorDefinition> definitions_;
  ServerTranslator* server_ = nullptr;
  int submissions_ = 0;
};

}  // namespace web
