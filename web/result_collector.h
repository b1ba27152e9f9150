#pragma once
// Once a second, while the result editor is (nearly) empty, copies the active
// translator's result element from the hidden page into the editor. It also
// follows a result that is still being written: while the editor holds exactly
// what the collector last put there, a changed result replaces it. Text the
// user typed or pasted, and error texts, are never overwritten. A result the
// user has cleared away is not put back: only a new or changed one is.
// While nothing changes, neither the editor's text nor the page is read each
// second: the editor is known by its revision, and the page is looked at less
// and less often (every 16 s at most) until something changes.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

namespace web {

class PageDriver;
class TranslationHost;

// The editor waits for a result while its trimmed text is shorter than this,
// in GB18030 bytes.
inline constexpr qsizetype kCollectorThreshold = 10;

// True while the editor's text counts as waiting for a result.
bool EditorAwaitsResult(const QString& editorText);

// The built-in result element of translator 0, 1 or 2; empty for any other value.
QString ResultElementId(std::uint8_t activeTranslator);

// The translation server's value of ActiveTranslator: its result comes with
// the answer, so there is nothing on a page to collect.
inline constexpr std::uint8_t kServerTranslator = 4;

class ResultCollector : public QObject {
  Q_OBJECT
 public:
  // `resultSelectors`: the result element's selectors of translators 0 to 2;
  // none given, their built-in ids.
  ResultCollector(TranslationHost& host, PageDriver& driver, QObject* parent = nullptr,
                  const QList<QStringList>& resultSelectors = {});

  void tmr1Timer();
  void stop() { tmr1.stop(); }
  void start() { tmr1.start(); }
  const QTimer& timer() const { return tmr1; }
  // How many times a translation has been sent so far: a result that comes
  // after a new one is put even when it reads as the one put before.
  void setSubmissionCount(std::function<int()> count) { submissionCount_ = std::move(count); }

 private:
  // What the editor holds, as far as the collector cares.
  struct EditorState {
    quint64 revision = 0;
    bool waiting = false;  // it awaits a result
    bool ours = false;     // it still shows what the collector last put there
  };
  // What the editor should show after this tick, or a null string to leave it.
  QString nextText();
  // The editor's state, read again only when its text has changed.
  EditorState editorState();
  // The editor still shows what the collector last put there.
  bool isOurs(const QString& editorText) const;
  // Whether this tick looks at an unchanged page; the looks thin out while
  // nothing changes.
  bool dueToLook();
  void lookSoon();

  TranslationHost& host_;
  PageDriver& driver_;
  QList<QStringList> resultSelectors_;
  QTimer tmr1;
  QString lastPut_;      // the editor's text after the last put; null before
  QString lastResult_;   // the page's text that the last put brought; null before
  int submissionsAtLastPut_ = 0;
  std::function<int()> submissionCount_ = [] { return 0; };
  std::optional<EditorState> editor_;
  int lookGap_ = 1;        // ticks between two looks at an unchanged page
  int ticksSinceLook_ = 0;
  bool ticking_ = false;  // a tick is waiting for the page
};

}  // namespace web
