/*
 * Picks a translation direction from the text itself, and a service to match, by weighing Han
 * characters against words in other scripts.
 */
#include "batch/direction_choice.h"

#include <QStringView>

namespace batch {

bool IsMostlyChinese(const QList<core::Segment>& segments) {
  qint64 han = 0;
  qint64 words = 0;
  for (const core::Segment& segment : segments) {
    bool inWord = false;
    // Going by whole code points also counts Han characters that take two UTF-16 units.
    for (const char32_t c : QStringView(segment.text).toUcs4()) {
      const bool isHan = QChar::script(c) == QChar::Script_Han;
      const bool wordLetter = !isHan && QChar::isLetter(c);
      if (isHan) ++han;
      if (wordLetter && !inWord) ++words;
      // An apostrophe or hyphen keeps a word open, so "don't" counts once.
      inWord = wordLetter || (inWord && (c == u'\'' || c == u'-'));
    }
  }
  // A tie, or no text, counts as not Chinese.
  return han > words;
}

core::Direction ChooseDirection(const QList<core::Segment>& segments) {
  return IsMostlyChinese(segments) ? core::Direction::ChineseToEnglish : core::Direction::EnglishToChinese;
}

int DefaultService(core::Direction direction) { return direction == core::Direction::EnglishToChinese ? 1 : 2; }

}  // namespace batch
