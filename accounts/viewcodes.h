// The browser's view codes of the books (accounts/viewcodes.cpp).
#pragma once

#include "ui/viewcode.h"

namespace kx {

extern const ViewCodeTable kAccountsViewCodes;

}  // namespace kx
