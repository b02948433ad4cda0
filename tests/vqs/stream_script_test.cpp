// FileStream and CSVStream as scripts use them: made with new, opened with the FileMode texts,
// errors caught by try/catch.
#include "interp_fixture.h"
#include "support/temp_dir.h"

using namespace vqstest;

// Checks the record in both directions through one stream: the script writes it, rewinds with
// setPosition(0) and reads it back before closing.
TEST(StreamScript, AScriptWritesARecordWithEmptyFieldsAndReadsItBack)
{
    TempDir dir;
    const std::wstring file = (dir / "data.csv").wstring();
    Interp script(L"var fs = new FileStream();\n"
                  L"fs.open('" + file + L"', FileMode.UPDATE);\n"
                  L"var csv = new CSVStream(fs);\n"
                  L"csv.setDelimiter(';');\n"
                  L"csv.writeLine(['', 'a;b', 'say \"hi\"', 7]);\n"
                  L"fs.setPosition(0);\n"
                  L"var rec = csv.readLine();\n"
                  L"var joined = rec.join('|');\n"
                  L"var count = rec.length;\n"
                  L"var atEnd = csv.readLine();\n"
                  L"var caught = '';\n"
                  L"try { fs.readMultibyte('4', 'utf-8'); } catch (e) { caught = e.name + ': ' + e.message; }\n"
                  L"fs.close();\n");
    script.run();
    // The leading bar is the empty first field. a;b returns as one field although it holds the
    // delimiter.
    EXPECT_EQ(script.str(L"joined"), L"|a;b|say \"hi\"|7");
    EXPECT_EQ(script.num(L"count"), 4);
    // The second readLine finds no record and gives a boolean instead of an array.
    EXPECT_EQ(script.global(L"atEnd").getType(), vtBool);
    EXPECT_EQ(script.str(L"caught"), L"TypeError: length must be numeric");
    // The strings are quoted, the empty one too, with inner quotes doubled; the number stays bare.
    EXPECT_EQ(readFile(dir / "data.csv"), "\"\";\"a;b\";\"say \"\"hi\"\"\";7\n");
}
