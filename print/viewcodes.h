// The browser's view codes of the print formats (print/viewcodes.cpp).
#pragma once

#include "ui/viewcode.h"

namespace kx {

extern const ViewCodeTable kPrintViewCodes;

}  // namespace kx
