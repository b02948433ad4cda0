// The reader and the writer of the class files against the toolkit's own: what they make of a
// document is the toolkit writer's text of what the toolkit's reader reads, byte for byte, whether
// the root's children come as one tree or one at a time.

#include "vqs/vqdocumentbytes.h"
#include "vqs/vqxmlreader.h"
#include "vqs/vqxmlwriter.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The toolkit's text, in UTF-8 and indented one space a level as the cache is; none when it does not read.
std::optional<std::string> toolkitText(const std::string& bytes)
{
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxXmlDocument document;
    if (!document.Load(in, wxS("UTF-8")))
        return std::nullopt;
    document.SetFileEncoding(wxS("UTF-8"));
    std::string text;
    if (!xmlDocumentBytes(document, 1, text))
        return std::nullopt;
    return text;
}

// The same through the reader and the writer; with oneAtATime the root's children are handed over
// as they complete, the root holding none of them meanwhile.
std::optional<std::string> readerText(const std::string& bytes, bool oneAtATime)
{
    VqXmlReader reader;
    std::vector<VqXmlNode> children;
    bool aloneEachTime = true;
    if (oneAtATime)
        reader.takeRootChild = [&](VqXmlNode&& child) {
            aloneEachTime = aloneEachTime && reader.root()->children.empty();
            children.push_back(std::move(child));
        };
    if (reader.read(bytes) != VqXmlReader::Result::read)
        return std::nullopt;
    EXPECT_TRUE(aloneEachTime);
    if (oneAtATime) {
        EXPECT_TRUE(reader.root()->children.empty());
        reader.root()->children = std::move(children);
    }
    std::string text;
    appendXmlDeclaration(text, reader.version, reader.doctype);
    appendXmlNode(text, reader.document, 0);
    return text;
}

// Elements, white space and text around the places where the toolkit's reader cuts its input.
std::string textAcrossPieces()
{
    std::string text = "<AllClasses>";
    for (int i = 0; i < 300; ++i)
        text += "<C N=\"" + std::to_string(i) + "\">  \n   text " + std::to_string(i) + "   \n  <d/>  </C>\n";
    return text + "</AllClasses>";
}

std::string textOfManyLines()
{
    std::string text = "<AllClasses><ClassInfo Name=\"Doc\"><Description>";
    for (int i = 0; i < 1000; ++i)
        text += "line " + std::to_string(i) + " &amp; more\r\n";
    return text + "</Description></ClassInfo></AllClasses>";
}

struct Case {
    const char* name;
    std::string bytes;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class XmlReaderAsToolkit : public testing::TestWithParam<Case> {};

TEST_P(XmlReaderAsToolkit, MakesTheToolkitsTextOfTheDocument)
{
    const std::optional<std::string> expected = toolkitText(GetParam().bytes);
    EXPECT_EQ(readerText(GetParam().bytes, false), expected);
    EXPECT_EQ(readerText(GetParam().bytes, true), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlReaderAsToolkit,
    testing::Values(
        Case{"EmptyRoot", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AllClasses/>"},
        Case{"AroundTheRoot", "<?xml version='1.1'?><!-- before --><?pi data?><!DOCTYPE AllClasses SYSTEM \"c.dtd\">"
                              "<AllClasses Kind=\"x\">t<C/></AllClasses><!-- after --><?end?>"},
        Case{"MixedContent", "<AllClasses><C A=\"tab\tline&#10;quote&quot;&lt;&amp;\">text &amp; <b>bold</b> tail"
                             "<![CDATA[ <raw> & ]]>  after<!--c--><?p q?>\r\n  <e/>  </C>text at the root</AllClasses>"},
        Case{"EntitiesOfItsOwn", "<!DOCTYPE a [<!ENTITY e \"expanded\">]><a>x&e;y &#x41;&#13; z</a>"},
        Case{"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"caf\xe9\">\xe9t\xe9</a>"},
        Case{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"PTF-8\"?><a n=\"x\">y</a>"},
        Case{"ByteOrderMark", "\xef\xbb\xbf<a>\xe5\x90\x8d\xe5\x89\x8d</a>"},
        Case{"AcrossThePieces", textAcrossPieces()},
        Case{"ManyLines", textOfManyLines()},
        Case{"NotClosed", "<a><b></a>"},
        Case{"Empty", ""},
        Case{"TwoRoots", "<a/><b/>"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(XmlReader, ElementsDeeperThanTheLimitEndTheReading)
{
    VqXmlReader reader;
    reader.maxDepth = 3;
    EXPECT_EQ(reader.read("<a><b><c/></b></a>"), VqXmlReader::Result::read);
    EXPECT_EQ(reader.read("<a><b><c><d/></c></b></a>"), VqXmlReader::Result::tooDeep);
    EXPECT_EQ(reader.read("<a><b></a><c><d/></c></b></a>"), VqXmlReader::Result::malformed);
}

TEST(XmlReader, AnExceptionOfTheTakerEndsTheReadingAndComesOut)
{
    VqXmlReader reader;
    int taken = 0;
    reader.takeRootChild = [&](VqXmlNode&&) {
        if (++taken == 2)
            throw std::runtime_error("taken enough");
    };
    EXPECT_THROW(static_cast<void>(reader.read("<r><a/><b/><c/><d/></r>")), std::runtime_error);
    EXPECT_EQ(taken, 2);
}

} // namespace
