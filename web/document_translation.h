#pragma once
// Translating a whole document part after part on one service's page: each
// part is typed in and submitted, its result is taken once it has stopped
// changing for one tick, and appended to the result editor. A part that
// fails is tried once more, then marked, and the rest goes on.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace text {
class DocumentParts;
}

namespace web {

class PageDriver;
class TranslationHost;

// Where a part goes: the page and its elements' selectors (tried in order).
struct PartPage {
  QUrl address;
  QStringList input;
  QStringList submit;
  QStringList result;
};

// The line that stands in for a part that could not be translated.
QString FailedPartLine(int part);

class DocumentTranslation {
 public:
  using Progress = std::function<void(int part, int parts)>;
  using StopAsked = std::function<bool()>;

  DocumentTranslation(TranslationHost& host, PageDriver& driver, PartPage page, int tickMs);

  // Runs until the parts are used up or, between parts, stopAsked() says so.
  // Returns the number of parts translated or marked.
  int run(text::DocumentParts& parts, bool withSource, const Progress& progress,
          const StopAsked& stopAsked);

 private:
  // The part's translation; throws PageError when none comes.
  QString translatePart(const QString& part);
  QString settledResult();

  TranslationHost& host_;
  PageDriver& driver_;
  PartPage page_;
  int tickMs_;
};

}  // namespace web
