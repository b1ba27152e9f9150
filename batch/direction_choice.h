#pragma once
// Which way a document goes when the command line does not say, and which
// service takes it: text that is mostly Chinese goes to English, the rest to
// Chinese; as the whole-document menu entries choose, translator 1 takes
// English to Chinese and translator 2 Chinese to English.

#include <QList>

#include "core/direction.h"
#include "core/segments.h"

namespace batch {

// True when the text's Chinese characters (Han ideographs) outnumber its
// words in other letters: a Chinese character is about what a word is, so a
// Chinese text full of English names stays Chinese. Digits, punctuation and
// blanks do not count.
bool IsMostlyChinese(const QList<core::Segment>& segments);

core::Direction ChooseDirection(const QList<core::Segment>& segments);

int DefaultService(core::Direction direction);

}  // namespace batch
