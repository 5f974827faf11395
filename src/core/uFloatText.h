// Number to text for everything the program writes (settings, JSON, SQL texts, exports): "." as separator,
// locale-independent and safe on any thread.
#pragma once

#include <QString>

// The number in the general format: the shortest text with up to 15 significant digits that reads back as the
// number, "." as decimal separator, no thousands separator, no exponent from 0.00001 up to 15 integer digits
// (exponent form "1.5E-7", "1E20" outside that range), "Nan", "Inf", "-Inf" for the special values.
QString FloatToStrDot(double value);
