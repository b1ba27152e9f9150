#pragma once
// What core/ offers: whole-document translation without widgets, for the
// window, the command line and the tests alike. A document's paragraphs
// (segments) and the parts they are sent in (core/segments.h,
// core/parts.h). Builds on text/ and links no widgets.

#include "core/parts.h"
#include "core/segments.h"
