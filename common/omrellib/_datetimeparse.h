#pragma once
// Reading dates and times from text. Each reader returns the position after what it read and
// leaves the rest of the text alone; a failure throws GDateTimeException and nothing read counts.
// The separators, designators and names come from GDateTime's text settings.

#include "omrellib/_datetime.h"

namespace Omrel::DateTime {

// [designator] hour timeSeparator minute [timeSeparator second [decimalSeparator fraction]] [designator]
// The fraction has one to three digits. "12" with PM is noon, with AM midnight.
const wchar_t* encodeTime(const wchar_t* text, int& hour, int& minute, int& second, int& millisecond);

// By a pattern of y, d and M runs, quoted text and literal characters. Parts the pattern does not
// name stay -1; nothing is checked against the calendar. A year of one or two characters falls in
// the century window.
const wchar_t* encodeDate(const wchar_t* text, const wchar_t* format, int& year, int& month, int& day);

// By a pattern of y, d, M, H, h, m, s and t runs. The date, when the pattern names one, and the time
// are checked. An hour read by h needs a t designator unless it is 0 or above 12.
const wchar_t* encodeDateTime(const wchar_t* text, const wchar_t* format, int& year, int& month, int& day,
                              int& hour, int& minute, int& second);

} // namespace Omrel::DateTime
