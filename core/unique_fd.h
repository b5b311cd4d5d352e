// The platform's owned descriptor, under the name the rest of the program uses.
#pragma once

#include "platform/base/unique_fd.h"

namespace orlavo {

using ce::UniqueFd;

}  // namespace orlavo
