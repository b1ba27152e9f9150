#pragma once
// The absolute path of the module file this code was loaded from.

#include <QString>

namespace viewer::module {

// Empty when the system cannot tell.
QString OwnModulePath();

}  // namespace viewer::module
