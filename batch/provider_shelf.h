#pragma once
// The providers of one `quorvel translate` run, made when a document first
// needs one and kept for the documents after it (a hidden page's provider
// loads its pages once). Documents go one after another: a provider serves
// one job at a time.

#include <QHash>
#include <QObject>
#include <QString>

#include "core/provider.h"

namespace batch {

class ProviderShelf : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Service 1 to 4; null when it cannot be used, and *error says why (Chinese).
  core::Provider* provider(int service, QString* error);

 private:
  QHash<int, core::Provider*> made_;  // children of this object
};

}  // namespace batch
