/*
 * Holds the hand-written texts about methods and Global properties in one table, and looks them up
 * by class and name. Wording that several entries share comes from two small functions and a
 * constant, which are joined into the entries when the table is built on the first call of
 * helpNotes. findHelpNote searches that table and hands out pointers into it.
 * helpNeedsArgumentNote does not consult the table: it judges from a method's registration alone
 * whether a note is called for, so the two answers have to be brought together by the caller.
 */
#include "helpnotes.h"

#include "vqs/vqsrti.h"

#include <algorithm>

namespace {

// What the Date setters share, after the part they set.
std::wstring dateSetter(bool utc)
{
    // The text starts with a comma because it continues the caller's phrase, which must therefore
    // end without a full stop: "hours: 0 to 23" becomes "hours: 0 to 23, in UTC. Only the one
    // argument counts" and so on. The first literal is wrapped in a std::wstring because two plain
    // wide literals cannot be added with +. The setTime entry does without this text, as it takes
    // a whole time value and not one part of a date.
    return std::wstring(L", in ") + (utc ? L"UTC" : L"local time") +
           L". Only the one argument counts: <code>setHours(2, 30)</code> sets the hours alone. A value outside "
           L"the part's range rolls over into the next or the previous larger part: <code>setDate(32)</code> in "
           L"January gives 1 February, <code>setHours(-1)</code> 23 o'clock of the day before. Answers the new "
           L"time value (see <code>getTime</code>).";
}

// Gives the numeric write methods of FileStream one wording for byte order and failure, so that
// their entries differ only in the layout. The entries for writeBoolean, writeMultibyte and
// writeUTFBytes have texts of their own. A new numeric writer should pass its layout here so that
// its note agrees with the others.
std::wstring fileWrite(const std::wstring& layout)
{
    // The layout lands in the middle of a sentence, so it starts in lower case and has no full
    // stop: "a number written as an 8-byte double" becomes "value: a number written as an 8-byte
    // double, in the machine's byte order" and so on.
    return L"value: " + layout + L", in the machine's byte order (little-endian on PCs). Throws \"Could not "
                                 L"write file\" when the stream is not open for writing.";
}

// Shared by assertEqual and verifyEqual, which take their arguments in the same order. It is a
// complete paragraph ending in a full stop, so each entry adds its own sentence with a leading
// blank: the one about the thrown AssertError, or the one about the answer. A change here changes
// both notes. As a namespace-scope string it is built at program start, so helpNotes must not be
// called from another source file's static initializer, which might run earlier.
const std::wstring actualExpected =
    L"actual: the value the script got; expected: the value it should be. The message names the first argument "
    L"as the script writes it, then the expected value and, on failure, the actual value: <code>Verification "
    L"failed: total is not equal to expected value 5, it is actually equal to 4</code>. Written the other way "
    L"round, a failure message reads upside down. A third argument is ignored.";

} // namespace

// Each entry gives class, name, call and text in that order. All four are strings, so a swapped
// pair or a field inserted into the struct would still compile and show up only on the pages. A
// property leaves the call empty, as NaN does. The text is HTML, so a literal ampersand or angle
// bracket has to be written as an entity, and its links start from the reference folder:
// "../language.html" for a page of the book, "FileStream.html" for a neighbouring class.
const std::vector<HelpNote>& helpNotes()
{
    // Built once, on the first call, and kept for the rest of the program. Being const it never
    // grows or moves its elements, which is what lets findHelpNote return plain pointers that
    // callers may keep. The grouping by class is for the reader only: the lookup does not rely on
    // any order, so an entry may be added anywhere.
    static const std::vector<HelpNote> notes{
        {L"CSVStream", L"setCharset", L"setCharset(charset)",
         L"charset: <code>\"utf-8\"</code> or <code>\"iso-8859-1\"</code>. It is not checked here: an unknown name "
         L"makes the next <code>readLine</code> or <code>writeLine</code> throw \"Invalid charset\"."},
        {L"CSVStream", L"setDelimiter", L"setDelimiter(character)",
         L"character: the field separator, such as <code>\";\"</code>. Only its first character counts; the empty "
         L"string restores the comma. <code>getDelimiter()</code> answers with the character's code (44 for a "
         L"comma), not with a string."},
        {L"CSVStream", L"setEnclosure", L"setEnclosure(character)",
         L"character: the quote written around a field that holds the delimiter, a line end or the quote itself, "
         L"where a doubled quote stands for one. Only its first character counts; the empty string restores the "
         L"double quote."},
        {L"CSVStream", L"setLineEnding", L"setLineEnding(lineEnding)",
         L"lineEnding: the characters that end a record, <code>\"\\n\"</code> unless set; the empty string "
         L"restores it. A file whose lines end with CR LF reads cleanly only after "
         L"<code>setLineEnding(\"\\r\\n\")</code>: otherwise the last field of every record keeps its carriage "
         L"return (<a href=\"../files.html#csv-line-ends\">example</a>)."},
        {L"Date", L"parse", L"parse(text)",
         L"text: a date in the form day/month/year with a two-digit year, optionally followed by a time "
         L"hours:minutes:seconds, as in <code>\"25/12/08 10:30:00\"</code>, read as local time. Answers its time "
         L"value in milliseconds since 1 January 1970 UTC; text in another form ends in an error. The object it is "
         L"called on does not change."},
        {L"Date", L"setDate", L"setDate(day)", L"day: the day of the month, 1 to 31" + dateSetter(false)},
        {L"Date", L"setFullYear", L"setFullYear(year)", L"year: the whole year, such as 2024" + dateSetter(false)},
        {L"Date", L"setHours", L"setHours(hours)", L"hours: 0 to 23" + dateSetter(false)},
        {L"Date", L"setMilliseconds", L"setMilliseconds(milliseconds)", L"milliseconds: 0 to 999" + dateSetter(false)},
        {L"Date", L"setMinutes", L"setMinutes(minutes)", L"minutes: 0 to 59" + dateSetter(false)},
        {L"Date", L"setMonth", L"setMonth(month)", L"month: 0 for January to 11 for December" + dateSetter(false)},
        {L"Date", L"setSeconds", L"setSeconds(seconds)", L"seconds: 0 to 59" + dateSetter(false)},
        {L"Date", L"setTime", L"setTime(timeValue)",
         L"timeValue: milliseconds since midnight, 1 January 1970, UTC, as <code>getTime()</code> gives them. "
         L"Answers its argument."},
        {L"Date", L"setUTCDate", L"setUTCDate(day)", L"day: the day of the month, 1 to 31" + dateSetter(true)},
        {L"Date", L"setUTCFullYear", L"setUTCFullYear(year)", L"year: the whole year, such as 2024" + dateSetter(true)},
        {L"Date", L"setUTCHours", L"setUTCHours(hours)", L"hours: 0 to 23" + dateSetter(true)},
        {L"Date", L"setUTCMilliseconds", L"setUTCMilliseconds(milliseconds)",
         L"milliseconds: 0 to 999" + dateSetter(true)},
        {L"Date", L"setUTCMinutes", L"setUTCMinutes(minutes)", L"minutes: 0 to 59" + dateSetter(true)},
        {L"Date", L"setUTCMonth", L"setUTCMonth(month)",
         L"month: 0 for January to 11 for December" + dateSetter(true)},
        {L"Date", L"setUTCSeconds", L"setUTCSeconds(seconds)", L"seconds: 0 to 59" + dateSetter(true)},
        {L"FileStream", L"readMultibyte", L"readMultibyte(length, charset)",
         L"length: how many bytes to read, a number; charset: <code>\"utf-8\"</code> or "
         L"<code>\"iso-8859-1\"</code>. Throws \"Cannot read file\" when fewer bytes are left."},
        {L"FileStream", L"setPosition", L"setPosition(position)",
         L"position: the byte offset from the start of the file; beyond the end is allowed. A negative position, "
         L"or a stream that is not open, throws \"Could not set position\"."},
        {L"FileStream", L"writeBoolean", L"writeBoolean(value)",
         L"value: written as one byte, 1 when the value counts as true in a condition, else 0."},
        {L"FileStream", L"writeByte", L"writeByte(value)",
         fileWrite(L"a number whose whole part is written as one byte, modulo 256 (-1 writes FF)")},
        {L"FileStream", L"writeDouble", L"writeDouble(value)", fileWrite(L"a number written as an 8-byte double")},
        {L"FileStream", L"writeFloat", L"writeFloat(value)",
         fileWrite(L"a number written as the nearest 4-byte float")},
        {L"FileStream", L"writeInt", L"writeInt(value)",
         fileWrite(L"a number whose whole part is written in 4 bytes, modulo 2 to the 32nd")},
        {L"FileStream", L"writeMultibyte", L"writeMultibyte(text, charset)",
         L"text: converted to a string and written without a terminator; charset: <code>\"utf-8\"</code> or "
         L"<code>\"iso-8859-1\"</code>, any other throws \"Invalid charset\" before anything is written."},
        {L"FileStream", L"writeShort", L"writeShort(value)",
         fileWrite(L"a number whose whole part is written in 2 bytes, modulo 65536")},
        {L"FileStream", L"writeUTFBytes", L"writeUTFBytes(text)",
         L"text: converted to a string and written as UTF-8, without a terminator or a length."},
        {L"FileStream", L"writeUnsignedByte", L"writeUnsignedByte(value)",
         fileWrite(L"a number whose whole part is written as one byte, modulo 256")},
        {L"FileStream", L"writeUnsignedInt", L"writeUnsignedInt(value)",
         fileWrite(L"a number written in 4 bytes; below 0 it writes 0, above 4294967295 it writes 4294967295")},
        {L"FileStream", L"writeUnsignedShort", L"writeUnsignedShort(value)",
         fileWrite(L"a number whose whole part is written in 2 bytes, modulo 65536")},
        {L"Global", L"assertEqual", L"assertEqual(actual, expected)",
         actualExpected + L" A failure also throws an AssertError, which ends the script unless it is caught."},
        {L"Global", L"isEqual", L"isEqual(value1, value2)",
         L"value1, value2: the values to compare. They are equal when they are of the same kind with the same "
         L"value, or objects or arrays with the same properties whose values are equal in the same sense: "
         L"<code>isEqual(1, \"1\")</code> is false, <code>isEqual([1, 2], [1, 2])</code> is true. Writes nothing."},
        {L"Global", L"isFinite", L"isFinite(value)",
         L"value: converted to a number. Answers the number 1 when that is finite, else 0: numbers, not "
         L"booleans, so <code>isEqual(isFinite(1), true)</code> is false."},
        {L"Global", L"isNaN", L"isNaN(value)",
         L"value: converted to a number, so <code>isNaN(\"abc\")</code> is 1. Answers the number 1 when that is "
         L"NaN, else 0: numbers, not booleans."},
        {L"Global", L"pause", L"pause(milliseconds)",
         L"milliseconds: how long to wait; 0 or less does not wait. A stop request ends the pause within 100 "
         L"milliseconds."},
        {L"Global", L"setExecutionDelay", L"setExecutionDelay(milliseconds)",
         L"milliseconds: the pause after every action on a component, for the rest of the run; 0 at the start "
         L"of a run. Answers the delay it replaces."},
        {L"Global", L"setWaitTimeout", L"setWaitTimeout(milliseconds)",
         L"milliseconds: how long a <a href=\"../language.html#waitfor\">waitfor</a> waits before it gives up; "
         L"30000 at the start of every script. Answers the new timeout."},
        {L"Global", L"trace", L"trace(value1, value2, ...)",
         L"any number of values, each converted to text (<code>null</code> gives no text), joined with one blank "
         L"and written as a Trace message. Answers the joined text."},
        {L"Global", L"verifyEqual", L"verifyEqual(actual, expected)",
         actualExpected + L" For a message of your own, use <code>verify(condition, failMessage)</code>. "
                          L"Answers whether the two were equal."},
        {L"Global", L"NaN", L"", L"Not a number: the result of arithmetic that has none. It is equal to nothing, "
                                 L"itself included: test for it with <code>isNaN</code>."},
        {L"Global", L"__wait_timeout", L"",
         L"The <code>waitfor</code> timeout in milliseconds, which <code>setWaitTimeout</code> sets."},
        {L"Global", L"Math", L"", L"Rounding and random numbers: <code>Math.round(x)</code>."},
        {L"Global", L"UIDUtil", L"", L"Unique identifiers: <code>UIDUtil.createUID()</code>."},
        {L"Global", L"FileMode", L"",
         L"The modes of <a href=\"FileStream.html#open\">FileStream.open</a>: <code>FileMode.READ</code>, "
         L"<code>FileMode.WRITE</code>, <code>FileMode.UPDATE</code>, <code>FileMode.APPEND</code>."},
        {L"Locator", L"addPart", L"addPart(name, index, className)",
         L"The call tip names one argument, but the method takes three, each converted to text: name, the "
         L"component's name (a regular expression becomes its text, not a pattern); index, which tells apart "
         L"components of the same name (null for none); className, the automation class, such as "
         L"<code>\"FlexButton\"</code>. It appends that part to the locator and answers null: on a "
         L"<code>new Locator()</code>, <code>addPart(\"OK\", 2, \"FlexButton\")</code> makes the locator "
         L"<code>FlexButton(\"OK\",\"2\")</code>."},
        {L"Math", L"ceil", L"ceil(x)", L"x: converted to a number; answers the smallest whole number not below it."},
        {L"Math", L"floor", L"floor(x)", L"x: converted to a number; answers the largest whole number not above it."},
        {L"Math", L"round", L"round(x)",
         L"x: converted to a number; answers the nearest whole number, halves rounded up: "
         L"<code>Math.round(2.5)</code> is 3 and <code>Math.round(-2.5)</code> is -2."},
        {L"Number", L"toString", L"toString(radix)",
         L"radix: 2 to 36, 10 when left out. Only whole numbers in the 32-bit range can be written in another "
         L"radix: <code>(255).toString(16)</code> is <code>\"ff\"</code>; others throw a RangeError."},
        {L"Process", L"write", L"write(text)",
         L"text: converted to a string and sent, as UTF-8, to the standard input of a process started with "
         L"<code>PROCESS_REDIRECT_CONSOLE</code>. Answers false when the process does not run."},
        {L"Process", L"writeln", L"writeln(text)",
         L"text: as for <code>write</code>, followed by a line feed."},
        {L"String", L"localeCompare", L"localeCompare(other)",
         L"other: the string to compare with, converted to text. Answers a negative number when this string "
         L"sorts first, 0 when they are equal, a positive number otherwise."},
        {L"UIDUtil", L"isUID", L"isUID(text)",
         L"text: the value to check; true for a string of the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX of "
         L"hexadecimal digits X, such as <code>createUID()</code> makes."},
    };
    return notes;
}

// Both names must match exactly, including case. The class is part of the key because a name alone
// is ambiguous: Number with toString finds the note about the radix, while Date with toString
// finds nothing. Parent classes are not tried, so a caller that wants the note of an inherited
// method has to ask with the class it is filed under. Math itself is filed as a property of
// Global, its methods under Math.
const HelpNote* findHelpNote(const std::wstring& className, const std::wstring& name)
{
    const auto& notes = helpNotes();
    // A linear search from the front, so if two entries had the same class and name, the first
    // would hide the second.
    const auto found = std::find_if(notes.begin(), notes.end(), [&](const HelpNote& note) {
        return className == note.className && name == note.name;
    });
    // The iterator is dereferenced and its address taken to get a plain pointer into the static
    // table. The end iterator must be ruled out first, as it refers to no element.
    return found == notes.end() ? nullptr : &*found;
}

// Works on the method's registered data and says nothing about whether a note exists. The reverse
// case also occurs: the table may hold a note for a method whose call form already names its
// arguments, as the one for Locator.addPart, which corrects what the call tip says.
bool helpNeedsArgumentNote(const Omrel::VQS::VqsMethod& method)
{
    // A method without arguments is settled first, since there is nothing to explain. Otherwise
    // the call form is compared with the one genSignature makes from the same name and count. For
    // a method f with two arguments, "f(argument1,argument2)" is the generated form and gives
    // true, whereas "f(from,to)" differs and gives false. The comparison is exact, so a single
    // added blank already makes a form count as one that names its arguments.
    return method.argCount != 0 && method.signature == Omrel::VQS::genSignature(method.name, method.argCount);
}
