#pragma once
// The record generator: each action or check that the agent reports while the tester records
// becomes script text for the editor. Four functions without state; line breaks are "\r\n".
//
// A recorded event is a plain object: "locator" (a Locator with parts), and for an action "method"
// and "args", for a check "propList" (objects of "name" and "value"), for a check of table data
// "verifyMode", "fromRow", "toRow" and "values" (rows of cell values). Counts are the arrays'
// "length", but no more than the elements they hold. A plain object with "___constliteral___"
// stands for that script text, written as it is.
//
// Every failure is an engine exception (Omrel::Exceptions::ExceptionBase) with a clear message,
// and then nothing is generated: the script TypeError "Invalid conversion" for a missing or
// non-numeric count, a VqsException for a locator that is no Locator with parts, a method or
// property name that cannot stand after "=>", or a value too large to be written as script text.

#include "vqs/vqsvalue.h"

#include <string>

// One argument or expected value: a constant literal's text, else the value as a script literal
// five levels deep.
std::wstring encodeArgument(const Omrel::VQS::VqsValue& value);

// One action statement, L=>method(arguments); without a line break.
std::wstring genRecordText(const Omrel::VQS::VqsValue& event);

// One verifyEqual line per checked property, each ending in a line break; with several, the
// locator is held in "comp" first and the expected values line up. Empty for no properties.
std::wstring genVerifyText(const Omrel::VQS::VqsValue& event);

// A check of the rows that the component shows: its locator held in "comp", then one verifyEqual
// of getTabularData against the recorded rows, one row a line.
std::wstring genTabularVerifyText(const Omrel::VQS::VqsValue& event);
