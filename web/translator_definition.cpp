/*
 * Gives the page address of a translator for one direction, the built-in list of translators, and
 * the text names of the wait and text-putting modes. The definitions are plain values returned in
 * a new list, so a holder can change its own list, as the user file's reader does, without
 * touching another's.
 */
#include "web/translator_definition.h"

namespace web {

QUrl TranslatorDefinition::address(Direction direction) const {
  QUrl address = root;
  address.setPath(path.isEmpty() ? QStringLiteral("/") : path);
  const QString part = fragment(direction);
  // An empty fragment that is not null would leave a bare # at the end of the address, so it is
  // not set at all.
  if (!part.isEmpty()) address.setFragment(part);
  return address;
}

QList<TranslatorDefinition> BuiltInDefinitions(const QUrl& root1, const QUrl& root2, const QUrl& root3) {
  TranslatorDefinition t1;
  t1.key = QStringLiteral("translator1");
  t1.root = root1;
  t1.input = {{QStringLiteral("#inputText")}, Wait::None, Wait::Page};
  t1.translate = {{QStringLiteral("#translateBtn")}, Wait::Page, Wait::Page};
  t1.result = {{QStringLiteral("#outputText")}};
  t1.compare = {{QStringLiteral("#compare")}, Wait::None, Wait::Page};
  // Counted in code points: a text of 20000 goes whole, one of 20001 is cut to its first 18000.
  t1.limit = 20000;
  t1.kept = 18000;

  TranslatorDefinition t2;
  t2.key = QStringLiteral("translator2");
  t2.root = root2;
  t2.fragmentEnglishToChinese = QStringLiteral("en/zh-CN/");
  t2.fragmentChineseToEnglish = QStringLiteral("zh-CN/en/");
  t2.input = {{QStringLiteral("#source")}, Wait::None, Wait::Page};
  t2.translate = {{QStringLiteral("#gt-submit")}, Wait::Page, Wait::Busy};
  t2.documentWaitBefore = Wait::None;
  t2.documentWaitAfter = Wait::Page;
  t2.result = {{QStringLiteral("#result_box")}};

  TranslatorDefinition t3;
  t3.key = QStringLiteral("translator3");
  t3.root = root3;
  t3.input = {{QStringLiteral("#source-text")}, Wait::None, Wait::Page};
  t3.translate = {{QStringLiteral("#translate-text-button")}, Wait::None, Wait::Page};
  t3.result = {{QStringLiteral("#translated-text")}};

  return {t1, t2, t3};
}

// The user file's reader compares against these names, so a changed spelling makes it refuse files
// that use the old one.
QString WaitName(Wait wait) {
  switch (wait) {
    case Wait::None: return QStringLiteral("none");
    case Wait::Page: return QStringLiteral("page");
    case Wait::Busy: return QStringLiteral("busy");
  }
  return {};
}

QString PutTextName(PutText put) {
  switch (put) {
    case PutText::Auto: return QStringLiteral("auto");
    case PutText::Value: return QStringLiteral("value");
    case PutText::Text: return QStringLiteral("text");
  }
  return {};
}

}  // namespace web
