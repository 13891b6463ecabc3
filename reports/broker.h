// The print bodies of the broker reports (formats 066 and 067) over the rows of vcash that the
// broker selection fills, with the report kind MOPT ("0" broker to items, "1" broker to bills,
// "2" item to brokers, "3" item to bills), the broker QBSC, the item QBIC and the period MDATE1,
// MDATE2.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {
extern const xb::ProcTable kBrokerProcs;  // broker.cpp: REPO066, REPO067
}  // namespace kx

namespace kx::broker {

// The factor a quantity of the item is multiplied by in format 067: in edition K the item's IQU
// (1 when zero), else 1.
double unitFactor(const std::string& item);

void REPO066();
void REPO067();

}  // namespace kx::broker
