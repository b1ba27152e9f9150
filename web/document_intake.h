#pragma once
// Takes a document into the system and sends it to translator 1 with the
// source text shown (or to the translation server, when the user's file says so): a file dropped on the window, or a PDF the viewer
// reports as opened.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace web {

class TranslationHost;
class Translators;

// Shown when a drop arrives while a command still waits for its page; the
// Translation refuses such drops.
inline constexpr char16_t kBusyDropNotice[] = u"正在翻译，请稍候再拖入文件";

class DocumentIntake {
 public:
  DocumentIntake(TranslationHost& host, Translators& translators);

  // Only the first path counts.
  void WMDropFiles(const QStringList& paths);
  void foxRsdk1OpenDocument(const QString& FilePath);
  // Told the cause when the translation server, taking drops, fails.
  void setServerFailureReport(std::function<void(const QString&)> report) { serverFailed_ = std::move(report); }

 private:
  // To translator 1 with the source text, or to the server when the user's
  // file gives it the drops.
  void submit(const QString& text);
  // The viewer's document, read as far as its translator needs.
  void submitPdf();
  void dropPdf(const QString& path);
  void dropOtherDocument(const QString& path);
  // ActiveTranslator := the drop's translator, before any text is read.
  void selectDropTranslator();

  TranslationHost& host_;
  Translators& translators_;
  std::function<void(const QString&)> serverFailed_;
};

}  // namespace web
