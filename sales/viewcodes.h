// The browser's view codes that sales entry owns.
#pragma once

#include "ui/viewcode.h"

namespace kx {

extern const ViewCodeTable kSalesViewCodes;

}  // namespace kx
