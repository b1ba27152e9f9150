#pragma once
// What batch/ offers: `quorvel translate`, whole documents translated
// without a window over the core's jobs, providers and memory.
// - batch/translate_arguments.h: the command's arguments;
// - batch/input_files.h: files and folders named -> documents;
// - batch/output_paths.h: where each translation goes;
// - batch/direction_choice.h: the direction and service when not given;
// - batch/progress_output.h: a bar on a terminal, plain lines otherwise;
// - batch/document_run.h: one document read, translated and written;
// - batch/batch_run.h: the whole run and its exit code.
// Builds on core/, reading/, bilingual/, text/ and web/'s providers; no window.

#include "batch/batch_run.h"
#include "batch/direction_choice.h"
#include "batch/document_run.h"
#include "batch/input_files.h"
#include "batch/output_paths.h"
#include "batch/progress_output.h"
#include "batch/provider_shelf.h"
#include "batch/translate_arguments.h"
