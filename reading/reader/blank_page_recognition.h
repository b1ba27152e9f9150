#pragma once
// Scanned pages: a page whose text layer is blank but that shows something is
// recognised by quorvel-pagescan, so that the reader itself stays small. One
// helper serves the whole document: started at the first such page, its
// language models loaded once, pages asked for one at a time. Called on the
// reading threads; missing recognition data is told once, and the document's
// other pages go on. A page that cannot be recognised (too large to draw,
// the helper gone or over its time) says why; the next page starts a new
// helper.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "reading/reader/parallel_page_reading.h"

namespace reading {

class PopplerTextDocument;
class RecognitionHelper;

// How long the helper may take over one page. Under the window's own wait
// for the next page (kTimeBudgetMs), so that one page never ends the reading.
inline constexpr int kRecognitionBudgetMs = 90000;

class BlankPageRecognition {
 public:
  using Notice = std::function<void(const QString&)>;
  BlankPageRecognition(QString path, QByteArray password, Notice notice);
  // Ends the helper; a page still being recognised is answered at once.
  ~BlankPageRecognition();
  // Answers the page being recognised at once and every later one as
  // stopped; the object stays usable by threads still inside read().
  void stop();
  BlankPageRecognition(const BlankPageRecognition&) = delete;
  BlankPageRecognition& operator=(const BlankPageRecognition&) = delete;

  // The page's recognised text (CR LF lines, repaired like any page text);
  // empty for a page that shows nothing, with the reason when recognition
  // failed. `recognising` is called before the slow part starts.
  PageRead read(PopplerTextDocument& document, int page, const std::function<void()>& recognising);

 private:
  std::unique_ptr<RecognitionHelper> helper_;
};

}  // namespace reading
