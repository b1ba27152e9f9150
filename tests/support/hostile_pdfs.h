#pragma once
// Small PDF files that cost a reader far more than their size: a page tree
// that claims a million pages, a compressed page content that unpacks to
// gigabytes, and one page of millions of text operations; pages that cost
// gigabytes or forever to draw; and pages whose compressed contents are
// damaged. Written as raw PDF, since no PDF writer
// would make them.

#include <QByteArrayList>
#include <QString>

namespace testsupport {

// Pages nodes `levels` deep, each listing the same child `fanOut` times:
// fanOut^levels pages from one page object (10 and 6: a million).
bool WritePageTreeBomb(const QString& path, int fanOut = 10, int levels = 6);
// One page whose content stream is `megabytes` MB of spaces once unpacked.
bool WriteCompressionBomb(const QString& path, int megabytes);
// One page whose text operation takes an array of `megabytes` MB of "0 ":
// a reader that keeps the whole array needs eight times that in memory.
bool WriteHugeArrayPage(const QString& path, int megabytes);
// One page of `operations` text-showing operations, compressed.
bool WriteTextOperationsBomb(const QString& path, int operations);
// `quickPages` pages of one line each, then such a page: slow to read, quick
// to show from its start.
bool WriteSlowPageDocument(const QString& path, int quickPages, int operations);

// One page whose content unpacks to `megabytes` MB of zero bytes (white space
// to a PDF reader) after one line of text; with a PNG predictor (rows of 1000
// bytes) or without. Written in a moment: 4096 MB take a 4 MB file.
bool WriteZeroContentBomb(const QString& path, int megabytes, bool withPredictor);
// One page that draws a form, which draws the next form twice, `levels` deep:
// 2^levels drawings of the last form from a file of a few kilobytes; after
// `quickPages` pages of one line each.
bool WriteFormXObjectBomb(const QString& path, int levels = 40, int quickPages = 0);
// One page of text whose font lies in an object stream that unpacks to
// `megabytes` MB (the font, then zero bytes).
bool WriteObjectStreamBomb(const QString& path, int megabytes);

enum class StreamDamage { None, WrongChecksum, CutShort };
// One page whose content is these streams (Helvetica as /F1), each
// compressed and then damaged: its checksum spoilt, or its last 40% gone.
bool WriteCompressedContentsPage(const QString& path, const QByteArrayList& contents, StreamDamage damage);

// `pages` pages that all show one compressed content stream: a line of
// text ("Shared page") and then `megabytes` MB of drawing operations that
// show nothing. Small on disk, and every page costs the reader the whole
// stream.
bool WriteSharedContentsDocument(const QString& path, int pages, int megabytes);

// A text page ("Before the large page"), a page `inches` inches square that
// shows only an image (as a scan does, no text layer), and a text page
// ("After the large page").
bool WriteOversizedScanDocument(const QString& path, int inches);

}  // namespace testsupport
