#include "vqs/vqsparserimp.h"

#include "omrellib/_misc.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsglobal.h"

namespace Omrel::VQS {

namespace {

// A stop request met inside a read is reported where the parser stands, not where the read was. It
// goes on as what it is: the runner's error limit is one kind of stop.
template <class Read>
auto readAtParser(const VqsParserImp* imp, Read&& read)
{
    try {
        return read();
    } catch (VqsTerminateException& stop) {
        stop.pos = imp->tokenStart();
        throw;
    }
}

void reportUndefined(VqsRuntimeErrorObserver* observer, const std::wstring& name)
{
    const std::wstring text = L"undefined identifier '" + name + L"'";
    observer->SyntaxError(text.c_str());
}

} // namespace

VqsValueStored* VqsParserImp::variableSlot(const std::wstring& name, NameStorage storage) const
{
    // Both scopes are plain objects whose reads have no side effects.
    VqsValueStored* slot = nullptr;
    if (m_Locals)
        slot = m_ScopeCache.find(static_cast<VqsObjectImp*>(m_Locals->getImp()), name, storage);
    return slot ? slot : m_ScopeCache.find(globalImp(), name, storage);
}

bool VqsParserImp::getVarValue(const std::wstring& name, VqsValue& out) const
{
    const VqsValueStored* slot = variableSlot(name, NameStorage::temporary);
    if (slot)
        out = *slot;
    return slot != nullptr;
}

void VqsParserImp::setVarValue(const std::wstring& name, const VqsValue& value, bool declare, NameStorage storage)
{
    VqsValueStored* local =
        m_Locals ? m_ScopeCache.find(static_cast<VqsObjectImp*>(m_Locals->getImp()), name, storage) : nullptr;
    if (m_Locals && !local && declare) {
        m_Locals->setProperty(m_Parser, name, value);
        return;
    }
    if (VqsValueStored* slot = local ? local : m_ScopeCache.find(globalImp(), name, storage)) {
        // Counts change only when an object comes or goes; a number over a number needs no lock.
        std::unique_lock lock(vqsValueCS, std::defer_lock);
        if (slot->isObject() || value.isObject())
            lock.lock();
        *slot = VqsValueStored(value);
        return;
    }
    if (declare || m_AnalyseMode) {
        m_Global.setProperty(m_Parser, name, value);
        return;
    }
    reportUndefined(m_Observer, name);
}

// property -> NAME | STRING | INT
bool VqsParserImp::parsePropertyName(std::wstring& name)
{
    switch (cur()) {
    case VqsLexer::ttIDENT:
        name = m_Lexer->getIdentName();
        break;
    case VqsLexer::ttSTRING:
        name = m_Lexer->getStringValue();
        break;
    case VqsLexer::ttINT:
        name = intToString(m_Lexer->getIntValue(), 10);
        break;
    default:
        return false;
    }
    next();
    return true;
}

VqsValue VqsValueRef::getValue(VqsParserImp* imp) const
{
    const std::wstring& name = this->name();
    if (name.empty())
        return base;
    if (!base.isEmpty())
        return readAtParser(imp, [&] { return base.getProperty(imp->m_Parser, name); });
    if (const VqsValueStored* slot = imp->variableSlot(name, nameStorage()))
        return VqsValue(*slot);
    if (!imp->m_AnalyseMode)
        reportUndefined(imp->m_Observer, name);
    return VqsValue();
}

void VqsValueRef::setValue(const VqsValue& value, VqsParserImp* imp) const
{
    const std::wstring& name = this->name();
    if (name.empty()) {
        if (!imp->m_AnalyseMode)
            imp->giveErrorMsg(L"Reference error. Assignable value expected");
        return;
    }
    if (!base.isEmpty())
        base.setProperty(imp->m_Parser, name, value);
    else
        imp->setVarValue(name, value, false, nameStorage());
}

} // namespace Omrel::VQS
