#pragma once
// What core/ offers: whole-document translation without widgets, for the
// window, the command line and the tests alike.
// - core/segments.h: a document's paragraphs with their pages;
// - core/parts.h: the parts they are sent in, and the translations placed
//   back on their paragraphs;
// - core/translation_memory.h: what was translated, kept in SQLite;
// - core/provider.h: a translation service as a job sees it, and
//   core/server_provider.h, the translation server as one;
// - core/document_job.h: one document's whole-document translation, and
//   core/job_records.h, how the memory keeps it for a resume, and
//   core/kept_segments.h, its document's paragraphs, for the next time.
// Builds on text/ and links no widgets.

#include "core/direction.h"
#include "core/document_job.h"
#include "core/job_records.h"
#include "core/kept_segments.h"
#include "core/parts.h"
#include "core/provider.h"
#include "core/segments.h"
#include "core/server_provider.h"
#include "core/translation_memory.h"
