/*
 * Makes a service's provider at its first request and returns the same one afterwards; a failure
 * is not kept, so the next request tries again.
 */
#include "batch/provider_shelf.h"

#include "web/whole_document_providers.h"

namespace batch {

core::Provider* ProviderShelf::provider(int service, QString* error) {
  if (core::Provider* made = made_.value(service)) return made;
  core::Provider* made = web::MakeWholeDocumentProvider(service, this, error);
  if (made) made_.insert(service, made);
  return made;
}

}  // namespace batch
