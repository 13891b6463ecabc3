// The header fields a sales bill keeps by business type (weighbridge, hotel, automobile and
// workshop, transport contractor): written by the save from the header screens' variables, and
// read back into those variables when the bill is reopened.
#pragma once

#include <cstdint>
#include <string>

#include "billing/reload.h"

namespace kx {

// VEH_DTL: the nine values joined by "|" (weights as given, no leading blanks).
std::string joinVehicleDetails(const VehicleDetails& v);

// Writes the business-type fields of the sale whose header is btemp record head, under its
// record lock: VEH_DTL, RDT, B18C, SALETYPE, BON, LTVR, DWT as the firm's business letter MFCODE
// keeps them. A workshop's vehicle sale or job card also writes the vehicle details into the
// job customer's jobcust row (the party's code), under that row's lock. The caller's area stays.
void saveBusinessFields(uint32_t head);

// The screen variables of the business-type fields from the current btemp row (the header
// screens read them when a bill is reopened): the hotel's id proof, cities and members, the
// vehicle sale's financier, amount and receipt, the job card's times, the weighbridge's goods.
void reloadBusinessFields();

}  // namespace kx
