#pragma once
// Translating a whole document part after part on one service's page: each
// part is typed in and submitted, and its result appended to the result
// editor. A part's result is one that belongs to it: it differs from what the
// page showed before the part was put, and it has stayed unchanged for the
// service's settle time (pages show placeholders, keep the previous result on
// show, or write a result piece by piece). A part that fails is tried once
// more, then marked, and the rest goes on.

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
  // How long a result must stay unchanged to count as finished.
  int settleMs = 0;
};

// The longest page text taken as a part's result: far above any translation
// of a part of `partUnits` UTF-16 units.
qsizetype PartResultLimit(qsizetype partUnits);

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
  // The first result other than `before` that stays unchanged for the settle time.
  QString settledResult(const QString& before, qsizetype limit);

  TranslationHost& host_;
  PageDriver& driver_;
  PartPage page_;
  int tickMs_;
};

}  // namespace web
