#pragma once
// The translation server's settings belong to the core, whose client speaks
// to it; the window's side reads them from the user's file under this name.

#include "core/server_settings.h"

namespace web {
using ServerSettings = core::ServerSettings;
}  // namespace web
