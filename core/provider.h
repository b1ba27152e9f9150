#pragma once
// A translation service as a whole-document translation sees it: it
// translates one part at a time per request, in a direction, with a limit
// and a number of parts it may have in flight. Every service (the hidden
// pages of any definition, the translation server) is one.
//
// The contract, which one test runs against every provider:
// - translate() returns at once; exactly one of translated() or failed()
//   follows for that id, later (never inside translate()), unless the id
//   is cancelled first, after which neither comes;
// - a blank text is translated as an empty one without asking the service;
// - a text over the limit, and an empty result for a text that is not
//   blank, fail;
// - text reaches the service as it is (Chinese, a NUL), and the result
//   comes back as the service gave it.

#include <QObject>
#include <QString>

#include "core/direction.h"

namespace core {

class Provider : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // How translations are keyed in the memory: the same key, the same service.
  virtual QString key() const = 0;
  // The service as the user knows it, for messages.
  virtual QString name() const = 0;
  // The longest part, in code points.
  virtual qsizetype limit() const = 0;
  // How many parts may be in flight at once.
  virtual int inFlight() const = 0;

  virtual void translate(quint64 id, const QString& text, Direction direction) = 0;
  virtual void cancel(quint64 id) = 0;

 signals:
  void translated(quint64 id, const QString& translation);
  // `cause` in Chinese; `retryAfterMs` >= 0 when the service said how long
  // to wait before the next try.
  void failed(quint64 id, const QString& cause, int retryAfterMs);
};

// The failures every provider reports alike.
QString TooLongCause(qsizetype length, qsizetype limit);
QString EmptyResultCause(const QString& service);

}  // namespace core
