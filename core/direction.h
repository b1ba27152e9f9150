#pragma once
// Which way a text is translated.

#include <QString>

namespace core {

enum class Direction { EnglishToChinese, ChineseToEnglish };

// A short stable name, as the memory and the command line write it.
inline QString DirectionKey(Direction direction) {
  return direction == Direction::EnglishToChinese ? QStringLiteral("en-zh") : QStringLiteral("zh-en");
}

}  // namespace core
