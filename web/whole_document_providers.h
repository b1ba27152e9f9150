#pragma once
// The providers a whole-document translation can run on, by the number the
// user knows the service by: 1 to 3 the hidden pages of that translator's
// definition (built-in or corrected by the user's translators.json), 4 the
// translation server of the user's file.

#include <QString>

#include "core/provider.h"
#include "web/service_settings.h"

class QObject;

namespace web {

// The whole-document provider of service `service`, owned by `parent`.
// nullptr and a Chinese `error` when it cannot be made (an unknown number,
// no server configured). The second form takes the settings as already read.
core::Provider* MakeWholeDocumentProvider(int service, QObject* parent, QString* error);
core::Provider* MakeWholeDocumentProvider(int service, const ServiceSettings& settings, QObject* parent,
                                          QString* error);

}  // namespace web
