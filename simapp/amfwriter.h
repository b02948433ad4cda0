#pragma once
// Reply values written as an agent writes them, not as the system's own encoder does: dense arrays,
// Flex ArrayCollection and ObjectProxy wrappers, sealed traits, and references to strings, objects
// and traits met before in the same message, so the system's decoder meets every form it must read.
//
// Bytes (AMF3, multi-byte numbers big-endian):
//   integer   04 U29, for whole numbers from -2^28 to 2^28 - 1; any other number 05 and a double
//   string    06 U29 (len << 1 | 1) UTF-8 bytes; a string met before is U29 (index << 1); "" is 01
//   array     09 U29 (count << 1 | 1), key/value pairs up to 01, then count dense elements
//   object    0A U29 traits header: inline traits (members << 4 | dynamic 8 | externalizable 4 | 3),
//             class name, member names; or a traits reference (index << 2 | 1); then the sealed
//             values and, when dynamic, key/value pairs up to 01
//   reference an array or object met before: its marker and U29 (index << 1)
//   wrappers  ArrayCollection: an externalizable object whose body is an array; ObjectProxy: one
//             whose body is an object. The wrapper and what it wraps take one object slot each.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct AmfNode;
// Nodes are shared: one node written twice in a message goes out the second time as a reference.
using AmfRef = std::shared_ptr<const AmfNode>;
using AmfMembers = std::vector<std::pair<std::string, AmfRef>>;

struct AmfNode {
    enum Kind { Null, Boolean, Number, Text, DenseArray, AssocArray, Record, Collection, Proxy };
    Kind kind = Null;
    bool flag = false;
    double number = 0;
    std::string text;             // a Text's value, a Record's class name
    std::vector<AmfRef> items;    // DenseArray and Collection elements; a Proxy's one Record
    AmfMembers sealed;            // a Record's sealed members, in trait order
    AmfMembers entries;           // an AssocArray's entries, a Record's dynamic members
    bool dynamic = false;         // a Record's traits are dynamic
};

AmfRef amfNull();
AmfRef amfBool(bool value);
AmfRef amfNumber(double value);
AmfRef amfText(const std::string& value);
AmfRef amfDense(std::vector<AmfRef> items);
AmfRef amfAssoc(AmfMembers entries);
AmfRef amfRecord(const std::string& className, AmfMembers sealed, AmfMembers dynamicMembers = {}, bool dynamic = false);
AmfRef amfCollection(std::vector<AmfRef> items);
AmfRef amfProxy(AmfRef record);

class AmfWriter {
public:
    // Arrays and objects nested deeper than maxNesting are written as null, as an agent cuts off
    // what it returns.
    explicit AmfWriter(int maxNesting = 1 << 30) : maxNesting(maxNesting) {}
    void write(const AmfRef& value);
    const std::vector<unsigned char>& bytes() const { return out; }

private:
    void writeU29(uint32_t value);
    void writeDouble(double value);
    void writeString(const std::string& text);
    void writeValue(const AmfRef& value, int depth);
    // Writes a reference and answers true for a node met before; otherwise takes its slot.
    bool writeReference(const AmfNode* node);
    void writeArrayBody(const AmfNode& node, int depth);
    void writeRecordBody(const AmfNode& node, int depth);
    void writeWrapperTraits(const std::string& className);
    void writeTraits(const std::string& className, const std::vector<std::string>& members, bool dynamic,
                     bool externalizable);

    const int maxNesting;
    std::vector<unsigned char> out;
    // Reference indexes of what was met before, looked up by hash: a message may hold hundreds of
    // thousands of texts.
    std::unordered_map<std::string, uint32_t> strings;
    std::unordered_map<const AmfNode*, uint32_t> objects;
    uint32_t objectSlots = 0; // a wrapped array takes a slot of its own, without a node to find it by
    std::unordered_map<std::string, uint32_t> traits;
};
