#include "vqs/vqxmlreader.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <wx/strconv.h>

namespace {

// The toolkit's reader feeds its parser this much at a time. Where a piece ends splits a text in
// two, and a first part that is only white space is dropped: the same text is dropped here. The
// whole document goes to the parser at once all the same, as pieces that small make it scan a
// token that spans many of them again for each, which for one of megabytes takes minutes.
constexpr long long pieceSize = 1024;

// Documents larger than this go to the parser in parts of it (its lengths are ints).
constexpr size_t partSize = size_t{1} << 30;

// How much of the start of a text that begins at byte start of the document the toolkit drops: its
// white space up to the last place before its first other character where a piece of the toolkit's
// ends; the text is not white space only, and is the bytes of the document as they stand (start is
// where). The parser's pieces of a text never hold a line end or a reference.
size_t droppedAtPieceEnds(long long start, std::string_view text)
{
    const size_t firstOther = text.find_first_not_of(" \t\n\r");
    const long long lastPieceEnd = (start + static_cast<long long>(firstOther)) / pieceSize * pieceSize;
    return lastPieceEnd > start ? static_cast<size_t>(lastPieceEnd - start) : 0;
}

bool whiteOnly(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

wxString wxText(const char* text)
{
    return text ? wxString::FromUTF8Unchecked(text) : wxString();
}

// The value of an XML declaration's name="..." as the toolkit's reader takes it: after the character
// that follows the '=', up to the next one like it.
std::string_view declared(std::string_view declaration, std::string_view name)
{
    const size_t at = declaration.find(name);
    if (at == std::string_view::npos || at + name.size() >= declaration.size())
        return {};
    const std::string_view rest = declaration.substr(at + name.size() + 1);
    return rest.substr(0, rest.find(declaration[at + name.size()]));
}

// A document in an encoding the parser does not know reads through the toolkit's table of what
// each byte is in that encoding.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    const wxCSConv conversion{wxString(name)};
    char bytes[2] = {0, 0};
    wchar_t wide[10];
    info->map[0] = 0;
    for (int byte = 1; byte < 256; ++byte) {
        bytes[0] = static_cast<char>(byte);
        info->map[byte] = conversion.MB2WC(wide, bytes, 2) == wxCONV_FAILED ? -1 : static_cast<int>(wide[0]);
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

} // namespace

// The parser's handlers: each passes the event to the reader, and none lets an exception through
// the parser, which is C. After a stop the parser may still report an event or two: they are ignored.
struct VqXmlReader::Parse {
    VqXmlReader& reader;
    XML_Parser parser;
    std::exception_ptr error;
    bool stopped = false;

    template <class Work>
    static void handle(void* data, Work work)
    {
        auto* parse = static_cast<Parse*>(data);
        if (parse->stopped)
            return;
        try {
            work(parse->reader);
        } catch (...) {
            parse->error = std::current_exception();
        }
        if (parse->error || parse->reader.tooDeep) {
            parse->stopped = true;
            XML_StopParser(parse->parser, XML_FALSE);
        }
    }

    void install()
    {
        XML_SetUserData(parser, this);
        XML_SetElementHandler(
            parser,
            [](void* data, const XML_Char* name, const XML_Char** attributes) {
                handle(data, [&](VqXmlReader& r) { r.startElement(name, attributes); });
            },
            [](void* data, const XML_Char*) { handle(data, [](VqXmlReader& r) { r.endElement(); }); });
        XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
            const XML_Parser parser = static_cast<Parse*>(data)->parser;
            const long long start = XML_GetCurrentByteCount(parser) == length ? XML_GetCurrentByteIndex(parser) : -1;
            handle(data, [&](VqXmlReader& r) {
                r.characters(std::string_view(text, static_cast<size_t>(length)), start);
            });
        });
        XML_SetCdataSectionHandler(
            parser, [](void* data) { handle(data, [](VqXmlReader& r) { r.startCdata(); }); },
            [](void* data) { handle(data, [](VqXmlReader& r) { r.endCdata(); }); });
        XML_SetCommentHandler(parser, [](void* data, const XML_Char* text) {
            handle(data, [&](VqXmlReader& r) { r.comment(text); });
        });
        XML_SetProcessingInstructionHandler(parser, [](void* data, const XML_Char* target, const XML_Char* text) {
            handle(data, [&](VqXmlReader& r) { r.processingInstruction(target, text); });
        });
        XML_SetDoctypeDeclHandler(
            parser,
            [](void* data, const XML_Char* name, const XML_Char* systemId, const XML_Char* publicId, int) {
                handle(data, [&](VqXmlReader& r) {
                    r.doctype = wxXmlDoctype(wxText(name), wxText(systemId), wxText(publicId));
                });
            },
            [](void*) {});
        // As with the toolkit's reader, a default handler also leaves references to entities the
        // document declares itself unexpanded: they reach it, and it drops them.
        XML_SetDefaultHandler(parser, [](void* data, const XML_Char* text, int length) {
            handle(data, [&](VqXmlReader& r) { r.declaration(std::string_view(text, static_cast<size_t>(length))); });
        });
        XML_SetUnknownEncodingHandler(parser, unknownEncoding, nullptr);
    }
};

VqXmlReader::Result VqXmlReader::read(std::string_view bytes)
{
    document = VqXmlNode(VqXmlNode::Kind::document);
    version = "1.0";
    doctype = wxXmlDoctype();
    open.assign(1, &document);
    textNode = nullptr;
    tooDeep = false;

    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                               XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    Parse parse{*this, parser.get(), {}, false};
    parse.install();
    for (size_t at = 0;;) {
        const size_t size = std::min(partSize, bytes.size() - at);
        const bool last = at + size == bytes.size();
        const XML_Status status = XML_Parse(parser.get(), bytes.data() + at, static_cast<int>(size), last);
        if (parse.error) {
            document = VqXmlNode(VqXmlNode::Kind::document);
            std::rethrow_exception(parse.error);
        }
        if (status != XML_STATUS_OK || last) {
            const Result result = tooDeep ? Result::tooDeep : status != XML_STATUS_OK ? Result::malformed : Result::read;
            if (result != Result::read)
                document = VqXmlNode(VqXmlNode::Kind::document);
            return result;
        }
        at += size;
    }
}

const VqXmlNode* VqXmlReader::root() const
{
    for (const VqXmlNode& child : document.children)
        if (child.kind == VqXmlNode::Kind::element)
            return &child;
    return nullptr;
}

VqXmlNode* VqXmlReader::root()
{
    return const_cast<VqXmlNode*>(std::as_const(*this).root());
}

void VqXmlReader::startElement(const char* name, const char** attributes)
{
    endText();
    if (maxDepth > 0 && open.size() > static_cast<size_t>(maxDepth)) {
        tooDeep = true;
        return;
    }
    VqXmlNode& element = add(VqXmlNode::Kind::element);
    element.name = name;
    size_t count = 0;
    while (attributes[2 * count])
        ++count;
    element.attributes.reserve(count);
    for (size_t i = 0; i < count; ++i)
        element.attributes.emplace_back(attributes[2 * i], attributes[2 * i + 1]);
    open.push_back(&element);
}

void VqXmlReader::endElement()
{
    endText();
    open.pop_back();
    completed();
}

void VqXmlReader::characters(std::string_view piece, long long start)
{
    if (textNode) {
        textNode->content.append(piece);
        return;
    }
    if (whiteOnly(piece))
        return;
    if (start >= 0)
        piece.remove_prefix(droppedAtPieceEnds(start, piece));
    textNode = &add(VqXmlNode::Kind::text);
    textNode->content.assign(piece);
}

void VqXmlReader::startCdata()
{
    endText();
    textNode = &add(VqXmlNode::Kind::cdata);
}

void VqXmlReader::endCdata()
{
    endText();
}

void VqXmlReader::comment(const char* content)
{
    endText();
    add(VqXmlNode::Kind::comment).content = content;
    completed();
}

void VqXmlReader::processingInstruction(const char* target, const char* data)
{
    endText();
    VqXmlNode& node = add(VqXmlNode::Kind::instruction);
    node.name = target;
    node.content = data;
    completed();
}

void VqXmlReader::declaration(std::string_view piece)
{
    if (piece.size() <= 6 || !piece.starts_with("<?xml "))
        return;
    const std::string_view declaredVersion = declared(piece, "version=");
    if (!declaredVersion.empty())
        version = declaredVersion;
}

VqXmlNode& VqXmlReader::add(VqXmlNode::Kind kind)
{
    std::vector<VqXmlNode>& children = open.back()->children;
    children.emplace_back(kind);
    return children.back();
}

void VqXmlReader::endText()
{
    if (!textNode)
        return;
    textNode = nullptr;
    completed();
}

void VqXmlReader::completed()
{
    // The document and the root are open: the node completed is a child of the root.
    if (!takeRootChild || open.size() != 2)
        return;
    std::vector<VqXmlNode>& children = open.back()->children;
    VqXmlNode child = std::move(children.back());
    children.pop_back();
    takeRootChild(std::move(child));
}
