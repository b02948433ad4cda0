#include "vqs/vqsregexpengine.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsregexploop.h"

#include <tcl.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

// A thread that compiles patterns. Patterns released on other threads wait here until this thread
// frees them, because its engine cache may still share their compiled form; once the thread has
// ended its cache is gone and they are freed where they are released.
class VqsRegExpHome {
public:
    const std::thread::id thread = std::this_thread::get_id();

    void release(Tcl_Obj* pattern)
    {
        if (std::this_thread::get_id() == thread) {
            Tcl_DecrRefCount(pattern);
            return;
        }
        std::lock_guard guard(lock);
        if (ended)
            Tcl_DecrRefCount(pattern);
        else
            released.push_back(pattern);
    }

    // On the home thread.
    void freeReleased()
    {
        std::lock_guard guard(lock);
        freeLocked();
    }

    // On the home thread as it ends.
    void end()
    {
        std::lock_guard guard(lock);
        freeLocked();
        ended = true;
    }

private:
    void freeLocked()
    {
        for (Tcl_Obj* pattern : released)
            Tcl_DecrRefCount(pattern);
        released.clear();
    }

    std::mutex lock;
    std::vector<Tcl_Obj*> released;
    bool ended = false;
};

namespace {

// The engine's state for the calling thread, made on first use and wound up when the thread ends.
class ThreadEngine {
public:
    ThreadEngine() { VqsCompiledRegExp::startEngine(); }
    ~ThreadEngine()
    {
        home->end();
        Tcl_FinalizeThread();
    }
    ThreadEngine(const ThreadEngine&) = delete;
    ThreadEngine& operator=(const ThreadEngine&) = delete;

    const std::shared_ptr<VqsRegExpHome> home = std::make_shared<VqsRegExpHome>();
};

ThreadEngine& threadEngine()
{
    thread_local ThreadEngine engine;
    return engine;
}

// Script text as the engine's units, with the script character of every unit.
struct Utf16Text {
    explicit Utf16Text(const std::wstring& text)
    {
        units.reserve(text.size() + 1);
        charOfUnit.reserve(text.size() + 1);
        for (size_t i = 0; i < text.size(); ++i) {
            const auto code = static_cast<uint32_t>(text[i]);
            const int index = static_cast<int>(i);
            if (code > 0xFFFF && code <= 0x10FFFF) {
                units.push_back(static_cast<Tcl_UniChar>(0xD800 + ((code - 0x10000) >> 10)));
                units.push_back(static_cast<Tcl_UniChar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
                charOfUnit.push_back(index);
                charOfUnit.push_back(index);
            } else {
                units.push_back(static_cast<Tcl_UniChar>(code <= 0xFFFF ? code : 0xFFFD));
                charOfUnit.push_back(index);
            }
        }
        charOfUnit.push_back(static_cast<int>(text.size()));
    }

    Tcl_Obj* newObj() const
    {
        static const Tcl_UniChar none = 0;
        return Tcl_NewUnicodeObj(units.empty() ? &none : units.data(), static_cast<int>(units.size()));
    }

    // A span that starts or ends inside a surrogate pair covers the whole character.
    int startChar(long unit) const { return charOfUnit[unit]; }
    int endChar(long unit) const
    {
        const bool insidePair = unit > 0 && charOfUnit[unit] == charOfUnit[unit - 1];
        return charOfUnit[unit] + (insidePair ? 1 : 0);
    }

    std::vector<Tcl_UniChar> units;
    std::vector<int> charOfUnit; // one more entry than units: the end of the text
};

// The engine words its reason only into an interpreter: compiled once more with one, on failure only.
std::wstring compileError(Tcl_Obj* pattern, int flags)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_GetRegExpFromObj(interp, pattern, flags);
    std::string text = Tcl_GetStringResult(interp);
    Tcl_DeleteInterp(interp);
    static const char prefix[] = "couldn't compile regular expression pattern: ";
    if (text.compare(0, std::strlen(prefix), prefix) == 0)
        text.erase(0, std::strlen(prefix));
    return fromUtf8(text);
}

} // namespace

void VqsCompiledRegExp::startEngine()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // Tcl sets LC_CTYPE from the environment as it starts; the process keeps its own.
        const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
        Tcl_FindExecutable(nullptr);
        std::setlocale(LC_CTYPE, ctype.c_str());
        // Starting the engine gave this thread engine data too; it goes when the thread ends.
        struct FinalizeOnExit {
            ~FinalizeOnExit() { Tcl_FinalizeThread(); }
        };
        thread_local FinalizeOnExit finalizeStartingThread;
        (void)finalizeStartingThread;
    });
}

VqsCompiledRegExp::VqsCompiledRegExp(const std::wstring& pattern, int flags) : m_Home(threadEngine().home)
{
    m_Home->freeReleased();
    const int engineFlags = TCL_REG_ADVANCED | ((flags & ignoreCase) ? TCL_REG_NOCASE : 0) |
                            ((flags & newlineSensitive) ? TCL_REG_NEWLINE : 0);
    m_Pattern = Utf16Text(pattern).newObj();
    Tcl_IncrRefCount(m_Pattern);
    m_RegExp = Tcl_GetRegExpFromObj(nullptr, m_Pattern, engineFlags);
    if (!m_RegExp) {
        m_Error = compileError(m_Pattern, engineFlags);
    } else if (vqsRegExpMayLoop(pattern)) {
        // Looked at only once the engine has accepted the pattern, so that the check can trust its syntax.
        m_RegExp = nullptr;
        m_Error = L"a back reference to a group that an empty match may leave unset is not supported";
    }
    if (!m_RegExp) {
        Tcl_DecrRefCount(m_Pattern);
        m_Pattern = nullptr;
    }
}

VqsCompiledRegExp::~VqsCompiledRegExp()
{
    if (m_Pattern)
        m_Home->release(m_Pattern);
}

bool VqsCompiledRegExp::ownedByThisThread() const
{
    return m_Home->thread == std::this_thread::get_id();
}

bool VqsCompiledRegExp::match(const std::wstring& subject, std::vector<VqsRegExpSpan>& spans) const
{
    DBG_ASSERT(ownedByThisThread());
    DBG_ASSERT(isValid());
    const Utf16Text text(subject);
    Tcl_Obj* textObj = text.newObj();
    Tcl_IncrRefCount(textObj);
    const int found = Tcl_RegExpExecObj(nullptr, m_RegExp, textObj, 0, -1, 0);
    spans.clear();
    if (found == 1) {
        Tcl_RegExpInfo info;
        Tcl_RegExpGetInfo(m_RegExp, &info);
        for (int k = 0; k <= info.nsubs; ++k) {
            const Tcl_RegExpIndices& m = info.matches[k];
            if (m.start < 0 || m.end < 0)
                spans.push_back({-1, -1});
            else
                spans.push_back({text.startChar(m.start), text.endChar(m.end)});
        }
    } else if (found < 0) {
        DBG_TRACE(L"Regular expression match failed in the engine.");
    }
    Tcl_DecrRefCount(textObj);
    return found == 1;
}

} // namespace Omrel::VQS
