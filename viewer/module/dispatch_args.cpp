/*
 * Builds dispatch results and reads arguments by their stored type, without the conversions
 * QVariant would otherwise offer.
 */
#include "dispatch_args.h"

#include <limits>

namespace viewer::module {

DispatchResult Succeeded(const QVariant& value) { return {true, value, {}}; }

DispatchResult Failed(const QString& error) { return {false, {}, error}; }

QString CountError(const QVariantList& args, int minCount, int maxCount) {
  const auto count = args.size();
  if (count >= minCount && count <= maxCount) return {};
  const QString expected = minCount == maxCount ? QString::number(minCount)
                                                : QStringLiteral("%1 到 %2").arg(minCount).arg(maxCount);
  return QStringLiteral("参数个数错误：需要 %1 个，得到 %2 个").arg(expected).arg(count);
}

std::optional<QString> AsString(const QVariant& arg) {
  if (arg.typeId() != QMetaType::QString) return std::nullopt;
  return arg.toString();
}

std::optional<int> AsInt(const QVariant& arg) {
  switch (arg.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
      // These three types fit an int on the platforms Qt supports, so no range check is needed.
      return arg.toInt();
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
      bool ok = false;
      const qlonglong v = arg.toLongLong(&ok);
      if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
      // An unsigned value above the signed range wraps in toLongLong: 18446744073709551615 becomes
      // -1 and would pass the check above. The unsigned comparison refuses it.
      if (arg.typeId() == QMetaType::ULongLong && arg.toULongLong() > qulonglong(std::numeric_limits<int>::max())) {
        return std::nullopt;
      }
      return int(v);
    }
    default:
      // Bools, doubles and numeric strings end here: "5" is not taken as 5, although toInt() would
      // convert it.
      return std::nullopt;
  }
}

std::optional<bool> AsBool(const QVariant& arg) {
  if (arg.typeId() != QMetaType::Bool) return std::nullopt;
  return arg.toBool();
}

}  // namespace viewer::module
