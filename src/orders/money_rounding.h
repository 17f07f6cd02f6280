// The two roundings of rating: whole-number readings of weights and miles,
// and currency precision (four decimals) for commission and profit. Both
// take halves to the even neighbour, as the program's figures always have.
#pragma once

namespace vantrel::orders {

// Nearest whole number, halves to even: 82.5 -> 82, 83.5 -> 84.
double roundWhole(double value);

// Four decimals, halves to even, on the value scaled by 10 000 as a
// currency amount holds it: 0.12345 -> 0.1234, 0.12355 -> 0.1236.
double roundCurrency(double value);

}  // namespace vantrel::orders
