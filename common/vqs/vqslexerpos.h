#pragma once
// Script positions: a character offset into a file's text and the file's name.
// VqsLexerPos is registered with the source provider while it names a file, so that edits of a
// paused script move it; VqsLexerPosUnmanaged is a plain copy for places that only report.

#include "omrellib/_vector.h"

#include <string>

namespace Omrel::VQS {

class VqsLexerPosSet;

class VqsLexerPosBase {
public:
    VqsLexerPosBase() = default;
    VqsLexerPosBase(int offset, std::wstring fileName) : m_Offset(offset), m_FileName(std::move(fileName)) {}

    const std::wstring& getFileName() const { return m_FileName; }
    int getOffset() const { return m_Offset; }

    // 0-based line and column in the source provider's text of the file; -1 when the file is not
    // cached (any more), which user messages show as "no position".
    int getLineNum() const;
    int getColNum() const;

    int m_Offset = 0;
    std::wstring m_FileName;
};

class VqsLexerPosUnmanaged : public VqsLexerPosBase {
public:
    VqsLexerPosUnmanaged() = default;
    VqsLexerPosUnmanaged(const VqsLexerPosBase& other) : VqsLexerPosBase(other) {}
    VqsLexerPosUnmanaged(int offset, std::wstring fileName) : VqsLexerPosBase(offset, std::move(fileName)) {}
};

using VqsLexerPosUnmanagedList = Containers::Vector<VqsLexerPosUnmanaged>;

class VqsLexerPos : public VqsLexerPosBase {
public:
    VqsLexerPos() = default;
    VqsLexerPos(const VqsLexerPosBase& other) { set(other.m_Offset, other.m_FileName); }
    VqsLexerPos(const VqsLexerPos& other) : VqsLexerPosBase() { set(other.m_Offset, other.m_FileName); }
    VqsLexerPos& operator=(const VqsLexerPosBase& other);
    VqsLexerPos& operator=(const VqsLexerPos& other);
    ~VqsLexerPos();

    // Leaves the old file's position set and joins the new one's when the name changes.
    void set(int offset, const std::wstring& fileName);

    // The set it is registered in, kept by the source provider; a set lives while it has positions.
    VqsLexerPosSet* m_Set = nullptr;
    // Its slot in that set.
    int m_SetIndex = -1;
};

// The registered positions of one file, in no particular order. Each position knows its slot, so
// that a long-lived one (a function's start) leaves in constant time however many came after it.
class VqsLexerPosSet {
public:
    int count() const { return static_cast<int>(m_Positions.size()); }
    void add(VqsLexerPos* pos)
    {
        pos->m_SetIndex = static_cast<int>(m_Positions.size());
        m_Positions.push_back(pos);
    }
    void remove(VqsLexerPos* pos)
    {
        const int index = pos->m_SetIndex;
        if (index < 0 || index >= count() || m_Positions[index] != pos)
            return;
        VqsLexerPos* last = m_Positions[m_Positions.size() - 1];
        m_Positions[index] = last;
        last->m_SetIndex = index;
        m_Positions.pop_back();
        pos->m_SetIndex = -1;
    }

    // The shifting rule for an edit replacing [fromPos, toPos) by newLen characters: false when a
    // position lies inside the replaced range; with apply, positions at or behind toPos move.
    bool adjust(int fromPos, int toPos, int newLen, bool apply);

private:
    Containers::Vector<VqsLexerPos*> m_Positions;
};

} // namespace Omrel::VQS
