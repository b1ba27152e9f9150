#pragma once
// What core/ offers: whole-document translation without widgets, for the
// window, the command line and the tests alike.
// - core/segments.h: a document's paragraphs with their pages;
// - core/parts.h: the parts they are sent in, and the translations placed
//   back on their paragraphs;
// - core/translation_memory.h: what was translated, kept in SQLite.
// Builds on text/ and links no widgets.

#include "core/direction.h"
#include "core/parts.h"
#include "core/segments.h"
#include "core/translation_memory.h"
