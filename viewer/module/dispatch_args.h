#pragma once
// Checking the arguments of a dispatch call: a call with the wrong number or
// kind of arguments fails with a message instead of guessing.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

#include "viewer/viewer_dispatch.h"

namespace viewer::module {

DispatchResult Succeeded(const QVariant& value = {});
DispatchResult Failed(const QString& error);

// Empty when args.size() is within [minCount, maxCount]; else the error.
QString CountError(const QVariantList& args, int minCount, int maxCount);

// The argument as the given kind, or nothing when it is of another kind.
std::optional<QString> AsString(const QVariant& arg);
std::optional<int> AsInt(const QVariant& arg);
std::optional<bool> AsBool(const QVariant& arg);

}  // namespace viewer::module
