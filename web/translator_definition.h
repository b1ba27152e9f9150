#pragma once
// A translator as data: where its page is for each direction, which elements
// play which role (each a list of CSS selectors, the first that matches
// wins), how text is put, its length limit and which wait follows each step.
// One routine (Translators) runs any definition.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace web {

enum class Direction { EnglishToChinese, ChineseToEnglish };

// What a step waits for: nothing, the page to be complete, or no load in progress.
enum class Wait { None, Page, Busy };

// How the input element gets its text; the "input" event follows each way.
enum class PutText {
  Auto,   // a text field's value, any other element's text
  Value,  // the element's value
  Text,   // the element's rendered text
};

struct Role {
  QStringList selectors;
  Wait waitBefore = Wait::None;
  Wait waitAfter = Wait::Page;
};

inline constexpr int kDefaultSettleMs = 3000;
inline constexpr int kDefaultPagesInFlight = 2;

struct TranslatorDefinition {
  QString key;   // "translator1": the name in the user file
  QUrl root;     // scheme, host, port
  QString path = QStringLiteral("/");
  // The address fragment for each direction; a translator that finds the
  // language itself has the same (empty) fragment for both.
  QString fragmentEnglishToChinese;
  QString fragmentChineseToEnglish;
  Role input;
  Role translate;
  // The document road clicks with its own waits.
  Wait documentWaitBefore = Wait::None;
  Wait documentWaitAfter = Wait::Page;
  Role result;  // read by the collector once the page is complete; its waits are not used
  // How long a whole-document part's result must stay unchanged to count as
  // finished: longer than the page shows a placeholder or pauses while it
  // writes a result piece by piece.
  int settleMs = kDefaultSettleMs;
  Role compare;  // no selectors: the translator has no side-by-side view
  PutText put = PutText::Auto;
  // A longer text (in code points) is cut to `kept` after a notice; 0: no limit.
  qsizetype limit = 0;
  qsizetype kept = 0;
  // How many hidden pages of its own a whole-document translation may keep
  // busy at once.
  int inFlight = kDefaultPagesInFlight;
  // Hosts besides the root's own site that the page may move the browser to.
  QStringList hosts;

  QUrl address(Direction direction) const;
  QString fragment(Direction direction) const {
    return direction == Direction::EnglishToChinese ? fragmentEnglishToChinese : fragmentChineseToEnglish;
  }
};

// Translators 1, 2 and 3 as the program has always driven them, on these roots.
QList<TranslatorDefinition> BuiltInDefinitions(const QUrl& root1, const QUrl& root2, const QUrl& root3);

// Names used in the user file and in reports.
QString WaitName(Wait wait);
QString PutTextName(PutText put);

}  // namespace web
