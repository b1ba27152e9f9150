/*
 * Builds the failure texts from their arguments; neither function checks a length or result
 * itself.
 */
#include "core/provider.h"

namespace core {

QString TooLongCause(qsizetype length, qsizetype limit) {
  return QStringLiteral("这段文字有 %1 个字符，超过了翻译服务的上限 %2").arg(length).arg(limit);
}

QString EmptyResultCause(const QString& service) {
  return QStringLiteral("%1 返回了空的译文").arg(service);
}

}  // namespace core
