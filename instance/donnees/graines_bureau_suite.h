// The office's side of the demo school, seeded after the rest from the rows already written:
// rooms (those the timetable names), payroll template and headings, document templates and
// issued documents, supervision duties, recurring expenses, budgets, stand-ins, and the columns
// the office's lists show that the first seed left empty (staff active, outside schools'
// country, holidays' days, audience and notice date, vouchers' numbers, accounts' last entry).
#pragma once

#include "donnees/services.h"

namespace instance::graines {

// Inside the caller's transaction, once the seed and its decisions are written.
void semer_le_bureau(Services& services);

}  // namespace instance::graines
