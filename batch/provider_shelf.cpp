#include "batch/provider_shelf.h"

#include "core/server_provider.h"
#include "web/service_settings.h"

namespace batch {

core::Provider* ProviderShelf::provider(int service, QString* error) {
  if (core::Provider* made = made_.value(service)) return made;
  const web::ServiceSettings settings = web::ServiceSettings::FromEnvironment();
  core::Provider* made = nullptr;
  if (service == 4) {
    if (settings.server)
      made = new core::ServerProvider(*settings.server, settings.pageTimeoutMs, this);
    else if (error)
      *error = settings.userFileProblem.isEmpty()
                   ? QStringLiteral("没有设置翻译服务器（翻译4）：请在翻译服务定义文件中写明 server")
                   : settings.userFileProblem;
  } else if (error) {
    *error = QStringLiteral("翻译%1 还不能在命令行中翻译全文").arg(service);
  }
  if (made) made_.insert(service, made);
  return made;
}

}  // namespace batch
