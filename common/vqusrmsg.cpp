/*
 * Creates user messages and carries them between threads. The queue links messages through their
 * own next field, so a message can be in one queue at a time; push takes ownership and pop gives
 * it to the caller. The list filters out the notes that belong to no run when it saves.
 */
#include "vqusrmsg.h"

#include "omrellib/_assert.h"
#include "omrellib/_exception.h"
#include "vqs/vqslexerpos.h"
#include "vqexeclog.h"

namespace {

struct TypeName {
    UsrMsgType type;
    const wchar_t* name;
};

// Both conversions search this table, so a type without a row has an empty name and no text is
// read back as it.
constexpr TypeName typeNames[] = {
    {umtInfo, L"Info"},       {umtAction, L"Action"},   {umtVerification, L"Verification"},
    {umtTrace, L"Trace"},     {umtWarning, L"Warning"}, {umtError, L"Error"},
};

} // namespace

wxString umt2Str(UsrMsgType type)
{
    for (const TypeName& t : typeNames)
        if (t.type == type)
            return t.name;
    return wxString();
}

UsrMsgType str2Umt(const wxString& text)
{
    for (const TypeName& t : typeNames)
        if (text == t.name)
            return t.type;
    throw Omrel::Exceptions::ExceptionBase(L"Invalid message type " + text.ToStdWstring());
}

VqUserMessage::VqUserMessage() : time(Omrel::DateTime::GDateTime::now()) {}

// Without a position the file name stays empty and line and col stay -1; a null node leaves the
// hierarchy path and script file empty.
VqUserMessage::VqUserMessage(UsrMsgType type, int code, const wxString& text,
                             const Omrel::VQS::VqsLexerPosUnmanaged* pos, const VqProjectNode& node)
    : time(Omrel::DateTime::GDateTime::now()), type(type), code(code), text(text)
{
    if (!node.isNull()) {
        hierarchyPath = node.getHierarchyPath();
        scriptFile = node.getFileName();
    }
    if (pos) {
        fileName = pos->getFileName();
        line = pos->getLineNum();
        col = pos->getColNum();
    }
}

VqUserMessage::VqUserMessage(UsrMsgType type, const wxString& text, const Omrel::DateTime::GDateTime& time,
                             const wxString& fileName, int line)
    : time(time), type(type), fileName(fileName), line(line), col(0), text(text)
{
}

VqUserMessage* VqUserMessage::copy() const
{
    auto* message = new VqUserMessage(*this);
    message->scriptFile = wxFileName(scriptFile.GetFullPath());
    // The copied link would point into the queue that the original may still be in.
    message->next = nullptr;
    return message;
}

VqUserMessageQueue::~VqUserMessageQueue() { clear(); }

// Either both ends are null or both are set. Pushing A into an empty queue makes it both ends and
// returns false; pushing B then links it behind A and returns true.
bool VqUserMessageQueue::push(VqUserMessage* message)
{
    wxMutexLocker lock(mutex);
    ++count;
    bool wasFilled;
    if (pushTo) {
        DBG_ASSERT(popFrom && !pushTo->next);
        pushTo->next = message;
        wasFilled = true;
    } else {
        DBG_ASSERT(!popFrom);
        popFrom = message;
        wasFilled = false;
    }
    pushTo = message;
    message->next = nullptr;
    return wasFilled;
}

VqUserMessage* VqUserMessageQueue::pop()
{
    wxMutexLocker lock(mutex);
    if (!popFrom)
        return nullptr;
    VqUserMessage* message = popFrom;
    if (message->next) {
        DBG_ASSERT(message != pushTo);
        popFrom = message->next;
    } else {
        DBG_ASSERT(message == pushTo);
        // Both ends must be reset together, or the next push would link its message to one the
        // caller now owns and may have deleted.
        popFrom = pushTo = nullptr;
    }
    message->next = nullptr;
    --count;
    return message;
}

// Deletes what was never popped, under the lock, so no push or pop sees a half-released chain.
void VqUserMessageQueue::clear()
{
    wxMutexLocker lock(mutex);
    while (popFrom) {
        VqUserMessage* next = popFrom->next;
        delete popFrom;
        popFrom = next;
    }
    pushTo = nullptr;
    count = 0;
}

// The code is tested as a bit mask: an error with code 1 fails the script, one with code 2 or 3
// does not.
bool failsScript(const VqUserMessage& message)
{
    return message.type == umtError && !(message.code & umcNotOfARun);
}

bool VqUserMessageList::save(VqLogXmlWriter* writer) const
{
    if (!writer || !writer->isOk())
        return false;
    for (const VqUserMessage* message : *this)
        if (!(message->code & umcNotOfARun))
            writer->writeLog(message);
    return true;
}
