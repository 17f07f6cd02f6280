// The one rounding of amounts to a count of decimals, for storing, showing
// and printing alike: half away from zero on the decimal the number stands
// for, not on its binary approximation (1.005 -> 1.01, 2.675 -> 2.68,
// 262198.095 -> 262198.10, -1.005 -> -1.01). That decimal is the number
// read to 15 significant digits, which is its shortest text for every typed
// or stored amount and drops the noise arithmetic leaves in the 16th and
// 17th digits (45 * 0.70 / 100 is 0.315, not 0.31499999999999995); only when
// the rounding point lies beyond the 15th digit is the shortest text used.
// Thread safety: pure functions.
#pragma once

#include <string>

namespace vantrel::engine {

// The rounded amount as the nearest double. decimals may be negative
// (-2 rounds to hundreds). Not finite numbers come back as they are.
double roundMoney(double amount, int decimals);

// The rounded amount in fixed notation: a '-' for a negative result, at
// least one integer digit, `decimals` digits after a point (none when
// decimals <= 0), no grouping. A result of zero has no sign.
std::string moneyText(double amount, int decimals);

}  // namespace vantrel::engine
