#pragma once
// Keeping a secret (the translation server's key) out of what is shown or
// logged, whatever a server echoes back of the request that carried it.

#include <QString>

namespace core {

// `text` with every spelling of `secret` a server may echo (as sent, escaped
// for JSON, percent-encoded) replaced by "***". An empty secret changes nothing.
QString WithoutSecret(QString text, const QString& secret);

}  // namespace core
