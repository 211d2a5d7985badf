// Conversions of doubles to int as the system's arithmetic defines them, saturating at the
// int range (NaN gives 0) so that no file or setting can make them undefined.
#pragma once

// Nearest integer, halves to the even neighbour.
int IERoundEven(double v);
// Toward zero.
int IETrunc(double v);
