#pragma once
// One hidden page of a whole-document provider: it takes one part at a time
// through its translator's definition (load the page, put the text as the
// definition says, press translate, each with the definition's waits) and
// takes the result that belongs to the part (ResultSettling). Everything
// runs on the page's signals and timers, never in a nested event loop, so
// several pages work side by side and nothing else is held up.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/direction.h"
#include "web/element_script.h"
#include "web/result_settling.h"
#include "web/translator_definition.h"

namespace web {

class HiddenBrowser;

// The longest page text taken as a part's result: far above any translation
// of a part of `partUnits` UTF-16 units.
qsizetype PartResultLimit(qsizetype partUnits);

class ProviderPage : public QObject {
  Q_OBJECT
 public:
  ProviderPage(TranslatorDefinition definition, int timeoutMs, QList<QUrl> serviceSites, QObject* parent = nullptr);
  ~ProviderPage() override;

  // The part on this page; 0 when it is free.
  quint64 part() const { return id_; }
  // Starts a part on a free page; done() follows later, never inside start().
  void start(quint64 id, const QString& text, core::Direction direction);
  // Drops the part: nothing is reported for it and the page is free at once.
  void cancel();

 signals:
  // `failure` (Chinese) is empty when the page gave `translation`.
  void done(quint64 id, const QString& translation, const QString& failure);

 private:
  enum class Step {
    Load, Loaded, ReadBefore, InputBefore, Write, InputAfter, TranslateBefore, Click, TranslateAfter, Settle
  };
  using Answer = std::function<void(const QVariantMap&)>;

  void newBrowser();
  void dropBrowser();
  void perform();
  void go(Step next);
  void navigate(const QUrl& address);
  bool isLoading() const;
  // Waits for `wait`, then goes to `next`.
  void waitFor(Wait wait, Step next);
  void checkWait();
  // Runs an element operation; a missing element fails the part unless `missingIsFine`.
  void element(const QString& operation, const QStringList& selectors, const Answer& answer,
               const QString& text = {}, qsizetype maxUnits = -1, bool missingIsFine = false);
  void evaluate(const QString& script, const std::function<void(const QVariant&)>& answer);
  void look();
  void timedOut();
  void finish(QString translation, QString failure);
  // Ends the current run: later answers of the page go nowhere.
  void endRun();

  TranslatorDefinition definition_;
  int timeoutMs_;
  QList<QUrl> serviceSites_;
  std::unique_ptr<HiddenBrowser> browser_;

  quint64 id_ = 0;
  quint64 run_ = 0;  // answers from an earlier run are dropped
  QString text_;
  core::Direction direction_ = core::Direction::EnglishToChinese;
  Step step_ = Step::Load;
  qsizetype resultLimit_ = 0;
  QString before_;
  std::optional<ResultSettling> settling_;

  std::optional<Wait> waiting_;
  Step afterWait_ = Step::Load;
  bool readyCheckRunning_ = false;
  bool loading_ = false;
  bool navigationPending_ = false;
  QUrl pendingFragment_;
  bool scriptPending_ = false;

  QTimer watchdog_;  // how long a step may take
  QTimer recheck_;   // nothing signals a readyState change outside a load
  QTimer lookTimer_;
  QString watchedFor_;
};

}  // namespace web
