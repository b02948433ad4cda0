/*
 * Builds immutable value nodes and turns a tree of them into AMF3 bytes. The factory functions
 * fill in just the fields their kind uses; the writer then descends the tree, picks a marker by
 * kind and leaves what follows to the body writers. Strings, objects and traits are numbered in
 * the order they go out, because a decoder rebuilds the same numbering as it reads: a slot taken
 * too early, too late or not at all shifts the references after it. The tables and the bytes last
 * as long as the writer, so a new message needs a new writer.
 */
#include "amfwriter.h"

#include <bit>
#include <cmath>

namespace {

constexpr unsigned char markerNull = 1;
constexpr unsigned char markerFalse = 2;
constexpr unsigned char markerTrue = 3;
constexpr unsigned char markerInteger = 4;
constexpr unsigned char markerDouble = 5;
constexpr unsigned char markerString = 6;
constexpr unsigned char markerArray = 9;
constexpr unsigned char markerObject = 10;
// The bounds of a signed 29-bit number. Past them writeU29 would mask off significant bits and
// another number would be read back.
constexpr double integerMin = -268435456;
constexpr double integerMax = 268435455;

AmfRef make(AmfNode node)
{
    return std::make_shared<const AmfNode>(std::move(node));
}

} // namespace

AmfRef amfNull()
{
    return make({});
}

AmfRef amfBool(bool value)
{
    AmfNode node;
    node.kind = AmfNode::Boolean;
    node.flag = value;
    return make(std::move(node));
}

AmfRef amfNumber(double value)
{
    AmfNode node;
    node.kind = AmfNode::Number;
    node.number = value;
    return make(std::move(node));
}

AmfRef amfText(const std::string& value)
{
    AmfNode node;
    node.kind = AmfNode::Text;
    node.text = value;
    return make(std::move(node));
}

AmfRef amfDense(std::vector<AmfRef> items)
{
    AmfNode node;
    node.kind = AmfNode::DenseArray;
    node.items = std::move(items);
    return make(std::move(node));
}

AmfRef amfAssoc(AmfMembers entries)
{
    AmfNode node;
    node.kind = AmfNode::AssocArray;
    node.entries = std::move(entries);
    return make(std::move(node));
}

AmfRef amfRecord(const std::string& className, AmfMembers sealed, AmfMembers dynamicMembers, bool dynamic)
{
    AmfNode node;
    node.kind = AmfNode::Record;
    node.text = className;
    node.sealed = std::move(sealed);
    node.entries = std::move(dynamicMembers);
    // Entries are written only under dynamic traits, so having one makes the record dynamic
    // whatever the caller asked. The argument matters for a record with no dynamic members.
    node.dynamic = dynamic || !node.entries.empty();
    return make(std::move(node));
}

AmfRef amfCollection(std::vector<AmfRef> items)
{
    AmfNode node;
    node.kind = AmfNode::Collection;
    node.items = std::move(items);
    return make(std::move(node));
}

// The record must be a node of kind Record: the writer goes straight to its traits and members
// without looking at its kind.
AmfRef amfProxy(AmfRef record)
{
    AmfNode node;
    node.kind = AmfNode::Proxy;
    node.items.push_back(std::move(record));
    return make(std::move(node));
}

void AmfWriter::write(const AmfRef& value)
{
    writeValue(value, 0);
}

void AmfWriter::writeU29(uint32_t value)
{
    // Folds a negative number into 29 bits of two's complement: -1 becomes 0x1FFFFFFF and goes out
    // as FF FF FF FF.
    value &= 0x1FFFFFFF;
    if (value <= 0x7F) {
        out.push_back(static_cast<unsigned char>(value));
    } else if (value <= 0x3FFF) {
        // The high bit of a byte says that another follows: 128 goes out as 81 00.
        out.push_back(static_cast<unsigned char>(value >> 7 | 0x80));
        out.push_back(static_cast<unsigned char>(value & 0x7F));
    } else if (value <= 0x1FFFFF) {
        out.push_back(static_cast<unsigned char>(value >> 14 | 0x80));
        out.push_back(static_cast<unsigned char>((value >> 7 & 0x7F) | 0x80));
        out.push_back(static_cast<unsigned char>(value & 0x7F));
    } else {
        // The fourth byte has no continuation bit and carries eight bits, 7 + 7 + 7 + 8 = 29,
        // hence shifts of 22, 15 and 8 here.
        out.push_back(static_cast<unsigned char>(value >> 22 | 0x80));
        out.push_back(static_cast<unsigned char>((value >> 15 & 0x7F) | 0x80));
        out.push_back(static_cast<unsigned char>((value >> 8 & 0x7F) | 0x80));
        out.push_back(static_cast<unsigned char>(value & 0xFF));
    }
}

void AmfWriter::writeDouble(double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    // Shifting from the top byte down gives big-endian order whatever the host's own order is.
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(bits >> shift));
}

void AmfWriter::writeString(const std::string& text)
{
    // The empty string takes no index, since a decoder does not count it either.
    if (text.empty()) {
        out.push_back(1);
        return;
    }
    // Keys, class names and text values share this table. The size is read before the insertion,
    // so the first string gets 0: "name" goes out as 09 and its letters, and the next time as 00.
    const auto [found, added] = strings.try_emplace(text, static_cast<uint32_t>(strings.size()));
    if (!added) {
        writeU29(found->second << 1);
        return;
    }
    writeU29(static_cast<uint32_t>(text.size()) << 1 | 1);
    out.insert(out.end(), text.begin(), text.end());
}

void AmfWriter::writeValue(const AmfRef& value, int depth)
{
    const AmfNode& node = *value;
    // Rests on the order of the enum: each kind from DenseArray on is a container, so a new scalar
    // kind belongs before it.
    const bool container = node.kind >= AmfNode::DenseArray;
    // The cut comes before the reference lookup, so a node cut off takes no slot. With maxNesting
    // 1 the outermost container is written and the containers directly in it become null.
    if (node.kind == AmfNode::Null || (container && depth >= maxNesting)) {
        out.push_back(markerNull);
        return;
    }
    switch (node.kind) {
    case AmfNode::Boolean:
        out.push_back(node.flag ? markerTrue : markerFalse);
        return;
    case AmfNode::Number:
        // -0 is whole too, and goes out as the integer 0.
        if (node.number == std::trunc(node.number) && node.number >= integerMin && node.number <= integerMax) {
            out.push_back(markerInteger);
            // Goes by way of a signed integer, because converting a negative double straight to an
            // unsigned type is undefined.
            writeU29(static_cast<uint32_t>(static_cast<int32_t>(node.number)));
        } else {
            // Fractions, whole numbers out of range and infinities come here, and so does NaN,
            // which equals nothing, not even itself.
            out.push_back(markerDouble);
            writeDouble(node.number);
        }
        return;
    case AmfNode::Text:
        out.push_back(markerString);
        writeString(node.text);
        return;
    case AmfNode::DenseArray:
    case AmfNode::AssocArray:
        out.push_back(markerArray);
        if (!writeReference(&node))
            writeArrayBody(node, depth + 1);
        return;
    case AmfNode::Record:
        out.push_back(markerObject);
        if (!writeReference(&node))
            writeRecordBody(node, depth + 1);
        return;
    case AmfNode::Collection:
        out.push_back(markerObject);
        if (writeReference(&node))
            return;
        writeWrapperTraits("flex.messaging.io.ArrayCollection");
        out.push_back(markerArray);
        // The wrapped array takes the slot after the wrapper's.
        ++objectSlots;
        // The wrapper and its array count as one level of nesting.
        writeArrayBody(node, depth + 1);
        return;
    case AmfNode::Proxy:
        out.push_back(markerObject);
        if (writeReference(&node))
            return;
        writeWrapperTraits("flex.messaging.io.ObjectProxy");
        out.push_back(markerObject);
        // The wrapped record may have gone out before on its own, and then only a reference
        // follows the wrapper's traits.
        if (!writeReference(node.items.front().get()))
            writeRecordBody(*node.items.front(), depth + 1);
        return;
    case AmfNode::Null:
        break;
    }
}

bool AmfWriter::writeReference(const AmfNode* node)
{
    // Nodes are known by address, not by content, so two equal nodes are both written in full, and
    // a node must stay alive while the writer is in use. The slot is taken before the body goes
    // out, so nested objects get later numbers.
    const auto [found, added] = objects.try_emplace(node, objectSlots);
    if (!added) {
        writeU29(found->second << 1);
        return true;
    }
    ++objectSlots;
    return false;
}

void AmfWriter::writeArrayBody(const AmfNode& node, int depth)
{
    const std::vector<AmfRef>& dense = node.items;
    writeU29(static_cast<uint32_t>(dense.size()) << 1 | 1);
    for (const auto& [key, value] : node.entries) {
        writeString(key);
        writeValue(value, depth);
    }
    // The empty string ends the pairs, and goes out even when there are none. An empty key among
    // the entries would be read as this end.
    out.push_back(1);
    for (const AmfRef& item : dense)
        writeValue(item, depth);
}

void AmfWriter::writeRecordBody(const AmfNode& node, int depth)
{
    std::vector<std::string> members;
    for (const auto& member : node.sealed)
        members.push_back(member.first);
    // The names go out in the order of the values that follow, which is all that ties a sealed
    // value to its name.
    writeTraits(node.text, members, node.dynamic, false);
    for (const auto& member : node.sealed)
        writeValue(member.second, depth);
    if (!node.dynamic)
        return;
    for (const auto& [key, value] : node.entries) {
        writeString(key);
        writeValue(value, depth);
    }
    out.push_back(1);
}

void AmfWriter::writeWrapperTraits(const std::string& className)
{
    writeTraits(className, {}, false, true);
}

void AmfWriter::writeTraits(const std::string& className, const std::vector<std::string>& members, bool dynamic,
                            bool externalizable)
{
    // Traits are told apart by everything they say; a zero byte joins no name.
    std::string key = className + '\0' + (dynamic ? 'd' : 's') + (externalizable ? 'e' : 'n');
    for (const std::string& member : members)
        key += '\0' + member;
    // A second record with the same class, flags and member names sends just an index.
    const auto [found, added] = traits.try_emplace(key, static_cast<uint32_t>(traits.size()));
    if (!added) {
        writeU29(found->second << 2 | 1);
        return;
    }
    // Two sealed members without flags give 2 << 4 | 3 = 0x23; a wrapper, externalizable and
    // without members, gives 0x07.
    writeU29(static_cast<uint32_t>(members.size()) << 4 | (dynamic ? 8 : 0) | (externalizable ? 4 : 0) | 3);
    writeString(className);
    for (const std::string& member : members)
        writeString(member);
}
