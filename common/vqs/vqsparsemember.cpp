// The tightest levels: primary expressions, member access, subscripts, calls, "new", and the
// locator operators "->" and "=>".

#include "vqs/vqsparserimp.h"

#include "vqs/vqsarray.h"
#include "vqs/vqsbridge.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsregexp.h"
#include "vqs/vqsrti.h"

namespace Omrel::VQS {

namespace {

const wchar_t* const leftLocatorExpected = L"locator expression expected on the left of =>";
const wchar_t* const rightLocatorExpected = L"locator expression expected on the right of =>";

// The argument positions and values of a call, popped however the call ends. Lists, the file names
// in them and the value vectors stay allocated for the next call at the same depth, which overwrites
// them; the values go when the call ends.
class CallArgsFrame {
public:
    explicit CallArgsFrame(VqsParserImp& imp) : imp(imp)
    {
        if (imp.m_CallArgsDepth == imp.m_CallArgsPos.size()) {
            imp.m_CallArgsPos.push_back(new VqsLexerPosUnmanagedList);
            imp.m_CallArgValues.push_back(new VqsValueVector);
        }
        ++imp.m_CallArgsDepth;
    }
    ~CallArgsFrame()
    {
        --imp.m_CallArgsDepth;
        imp.m_CallArgValues[imp.m_CallArgsDepth]->clear();
    }
    VqsValueVector& values() { return *imp.m_CallArgValues[imp.m_CallArgsDepth - 1]; }
    CallArgsFrame(const CallArgsFrame&) = delete;
    CallArgsFrame& operator=(const CallArgsFrame&) = delete;

private:
    VqsParserImp& imp;
};

// The tokens parseMemberListElemExpr reads.
bool continuesMemberList(VqsLexer::Token token)
{
    return token == '.' || token == '[' || token == '(';
}

} // namespace

// primary -> '(' expr ')' | REGEXP | arraylit | objectlit | NAME | STRING | INT | FLOAT | 'null' | 'true'
//            | 'false' | newexpr | funcdecl
bool VqsParserImp::parsePrimaryExpr(VqsValueRef& ref, ParseMode mode)
{
    checkExecFlag();
    switch (cur()) {
    case '(':
        next();
        if (!parseExpression(ref, mode)) {
            giveErrorMsg(L"Expression expected after (");
            return false;
        }
        return eatToken(')');
    case '/': {
        std::wstring pattern, flags;
        if (!m_Lexer->getRegExp(pattern, flags))
            return false;
        ref = VqsValueRef();
        if (mode == pmExecute) {
            // The literal's value: a new RegExp built by its constructor method, whose result is not used.
            ref.base = VqsRegExpClass::constructorFuncImp();
            static_cast<VqsRegExpImp*>(ref.base.getImp())->RegExp(m_Parser, VqsValue(pattern), VqsValue(flags));
        }
        return true;
    }
    case '[':
    case '{': {
        VqsValue literal;
        if (cur() == '[')
            parseArrayLiteral(literal, mode);
        else
            parseObjectLiteral(literal, mode);
        ref.setPlain(std::move(literal));
        return true;
    }
    case VqsLexer::ttIDENT:
        ref.base = VqsValue();
        // Skipped text never reads the name; an analysis may look at it for completion.
        if (mode != pmExecute && !m_AnalyseMode)
            ref.clearName();
        else if (const std::wstring* name = m_Lexer->imp().name())
            ref.setInternedName(*name);
        else
            ref.setName(std::wstring(m_Lexer->getIdentView()));
        next();
        return true;
    case VqsLexer::ttSTRING:
        ref.setPlain(mode == pmExecute ? VqsValue(m_Lexer->getStringValue()) : VqsValue());
        next();
        return true;
    case VqsLexer::ttINT:
        ref.setPlain(VqsValue(static_cast<double>(m_Lexer->getIntValue())));
        next();
        return true;
    case VqsLexer::ttFLOAT:
        ref.setPlain(VqsValue(m_Lexer->getFloatValue()));
        next();
        return true;
    case VqsLexer::ttNULL:
        ref.setPlain(VqsValue());
        next();
        return true;
    case VqsLexer::ttTRUE:
    case VqsLexer::ttFALSE:
        ref.setPlain(VqsValue(cur() == VqsLexer::ttTRUE));
        next();
        return true;
    case VqsLexer::ttNEW:
        return parseNew(ref, mode);
    case VqsLexer::ttFUNCTION:
        ref.setPlain(parseFuncDecl(mode, true));
        return true;
    default:
        return false;
    }
}

// newexpr -> 'new' NAME, with the call's '(' left for the suffix that follows
bool VqsParserImp::parseNew(VqsValueRef& ref, ParseMode mode)
{
    analyseNewCompletion();
    next();
    if (cur() != VqsLexer::ttIDENT) {
        giveErrorMsg(L"identifier expected");
        return false;
    }
    const std::wstring name = m_Lexer->getIdentName();
    VqsClassRTI* cls = nullptr;
    if (mode == pmExecute) {
        cls = getVqsRTI()->findClass(name);
        if (!cls && !m_AnalyseMode) {
            m_Observer->SyntaxError((L"undefined identifier '" + name + L"'").c_str());
            return false;
        }
        if (cls && (!cls->constructorFunc || !cls->findMethod(cls->name())) && !m_AnalyseMode) {
            m_Observer->SyntaxError((L"undefined method " + name + L"." + name).c_str());
            return false;
        }
    }
    next();
    if (cur() != '(') {
        giveErrorMsg(L"( expected");
        return false;
    }
    // The "(" stays: the member-list loop calls the constructor method on the new instance.
    if (cls && cls->constructorFunc)
        ref = VqsValueRef(cls->constructorFunc(), cls->name());
    else
        ref = VqsValueRef();
    return true;
}

// member -> primary {suffix}
bool VqsParserImp::parseMemberExpr(VqsValueRef& ref, ParseMode mode)
{
    if (!parsePrimaryExpr(ref, mode))
        return false;
    // Most operands end at once: the test spares them the call.
    while (continuesMemberList(cur()) && parseMemberListElemExpr(ref, mode, cur())) {
    }
    return true;
}

// suffix -> '.' NAME | '[' expr ']' | call
bool VqsParserImp::parseMemberListElemExpr(VqsValueRef& ref, ParseMode mode, Token token)
{
    switch (token) {
    case '.': {
        analyseMemberCompletion(ref);
        next();
        if (cur() != VqsLexer::ttIDENT) {
            giveErrorMsg(L"identifier expected");
            return false;
        }
        std::wstring name(m_Lexer->getIdentView());
        next();
        if (mode == pmExecute || m_AnalyseMode) {
            VqsValue object = ref.getValue(this);
            ref.base = std::move(object);
            ref.setName(std::move(name));
        }
        return true;
    }
    case '[': {
        next();
        VqsValueRef key;
        if (!parseExpression(key, mode)) {
            errorExprExpected();
            return false;
        }
        if (mode == pmExecute) {
            std::wstring name = key.getValue(this).toString(m_Parser);
            VqsValue object = ref.getValue(this);
            ref.base = std::move(object);
            ref.setName(std::move(name));
        }
        return eatToken(']');
    }
    case '(':
        return parseCall(ref, mode);
    default:
        return false;
    }
}

VqsParserImp::ScopeMethod VqsParserImp::scopeMethod(VqsObjectImp* scope, const std::wstring& name,
                                                     NameStorage storage) const
{
    if (scope->hasBuiltInMethod(name))
        return ScopeMethod::builtIn;
    return holdsFunction(m_ScopeCache.find(scope, name, storage)) ? ScopeMethod::function : ScopeMethod::none;
}

VqsValue VqsParserImp::callInScope(VqsObjectImp* scope, const std::wstring& name, NameStorage storage,
                                   ScopeMethod method, const VqsValueVector& args)
{
    if (method == ScopeMethod::builtIn)
        return scope->callMethod(m_Parser, name, args);
    // Read again: the arguments may have assigned the name.
    const VqsValueStored* slot = m_ScopeCache.find(scope, name, storage);
    if (!holdsFunction(slot))
        return VqsValue();
    // Not held for the call: a body that drops the scope's reference may free the function, which
    // the call no longer reads once the body runs.
    return execFuncCall(static_cast<VqsFuncImp*>(slot->getImp()), args);
}

// call -> args, applied to the name or member before it
bool VqsParserImp::parseCall(VqsValueRef& ref, ParseMode mode)
{
    static const std::wstring unread;
    VqsValue base;
    // Read in place: ref stays as it is until the call's result replaces it.
    const std::wstring& name = mode == pmExecute ? ref.name() : unread;
    const NameStorage storage = ref.nameStorage();
    // The locals or the globals, when a plain name is called outside analysis.
    VqsObjectImp* scope = nullptr;
    ScopeMethod method = ScopeMethod::none;
    if (mode == pmExecute) {
        base = ref.base;
        if (base.isEmpty() && !m_AnalyseMode) {
            auto* locals = m_Locals ? static_cast<VqsObjectImp*>(m_Locals->getImp()) : nullptr;
            if (locals)
                method = scopeMethod(locals, name, storage);
            scope = method != ScopeMethod::none ? locals : static_cast<VqsObjectImp*>(globalImp());
            if (method == ScopeMethod::none)
                method = scopeMethod(scope, name, storage);
            if (method == ScopeMethod::none) {
                giveErrorMsg(L"undefined function " + name);
                return false;
            }
        } else if (base.isEmpty()) {
            base = m_Locals && m_Locals->hasMethod(name) ? *m_Locals : m_Global;
        } else if (!m_AnalyseMode && !base.hasMethod(name)) {
            // The name may come from a subscript: it is text, never a format.
            giveErrorMsg(L"undefined function " + name);
            return false;
        }
    }
    CallArgsFrame frame(*this);
    VqsValueVector& args = frame.values();
    if (!parseArguments(base, name, args, mode))
        return false;
    if (mode != pmExecute)
        return true;
    VqsValue result;
    if (!m_AnalyseMode) {
        const auto call = [&] {
            result = scope ? callInScope(scope, name, storage, method, args) : base.callMethod(m_Parser, name, args);
        };
        if (!evaluate(call))
            return false;
    } else {
        // An analysis drops what a call throws: the call yields null.
        try {
            result = base.callMethod(m_Parser, name, args);
        } catch (const Exceptions::ExceptionBase&) {
        }
    }
    ref.setPlain(std::move(result));
    return true;
}

// args -> '(' [assignexpr {',' assignexpr}] ')'
bool VqsParserImp::parseArguments(VqsValue& base, const std::wstring& name, VqsValueVector& args, ParseMode mode)
{
    // Only a call tip looks at where the call starts.
    const VqsLexerPosUnmanaged callStart = m_AnalyseMode ? VqsLexerPosUnmanaged(tokenStart()) : VqsLexerPosUnmanaged();
    if (!eatToken('('))
        return false;
    VqsLexerPosUnmanagedList& positions = *m_CallArgsPos[m_CallArgsDepth - 1];
    unsigned count = 0;
    const auto addPosition = [&] {
        if (count < positions.size())
            static_cast<VqsLexerPosBase&>(positions[count]) = tokenStart();
        else
            positions.push_back(VqsLexerPosUnmanaged(tokenStart()));
        ++count;
    };
    addPosition();
    analyseCallTip(base, name, callStart, 0);
    if (cur() != ')') {
        for (int separators = 0;;) {
            VqsValue value;
            if (!parseAssignmentExprVal(value, mode)) {
                analyseCallTip(base, name, callStart, separators);
                errorExprExpected();
                return false;
            }
            analyseCallTip(base, name, callStart, separators);
            if (mode == pmExecute)
                args.push_back(std::move(value));
            addPosition();
            if (cur() != ',')
                break;
            next();
            analyseCallTip(base, name, callStart, ++separators);
        }
    }
    positions.resize(count);
    analyseCallEnd();
    return eatToken(')');
}

// arrowexpr -> member {'->' member} ['=>' NAME {suffix}]
bool VqsParserImp::parseArrowExpr(VqsValueRef& ref, ParseMode mode)
{
    if (!parseMemberExpr(ref, mode))
        return false;
    for (;;) {
        if (cur() == VqsLexer::ttARROW) {
            VqsValue left;
            if (mode == pmExecute) {
                left = ref.getValue(this);
                if (!vqsIsLocator(left) && !m_AnalyseMode) {
                    giveErrorMsg(leftLocatorExpected);
                    return false;
                }
            }
            next();
            VqsValueRef rightRef;
            if (!parseMemberExpr(rightRef, mode)) {
                giveErrorMsg(rightLocatorExpected);
                return false;
            }
            if (mode == pmExecute) {
                const VqsValue right = rightRef.getValue(this);
                if (vqsIsLocator(right)) {
                    if (vqsIsLocator(left))
                        ref.setPlain(vqsJoinLocators(left, right));
                } else if (!m_AnalyseMode) {
                    giveErrorMsg(rightLocatorExpected);
                    return false;
                }
            }
            continue;
        }
        if (cur() != VqsLexer::ttEXEC)
            return true;
        if (mode == pmExecute) {
            ref.collapse(this);
            if (!vqsIsLocator(ref.base) && !m_AnalyseMode)
                giveErrorMsg(leftLocatorExpected);
        }
        // "=>" reads exactly like "." and ends the level: no "->" or "=>" follows it.
        if (!parseMemberListElemExpr(ref, mode, '.'))
            return false;
        while (parseMemberListElemExpr(ref, mode, cur())) {
        }
        return true;
    }
}

// objectlit -> '{' [property ':' assignexpr {',' property ':' assignexpr} [',']] '}'
bool VqsParserImp::parseObjectLiteral(VqsValue& value, ParseMode mode)
{
    if (mode == pmExecute)
        value = VqsValue::newComplex(new VqsObjectImp);
    for (;;) {
        next();
        if (cur() == '}')
            break;
        std::wstring name;
        if (!parsePropertyName(name)) {
            giveErrorMsg(L"property name expected");
            return false;
        }
        if (cur() != ':')
            break;
        next();
        VqsValue element;
        if (!parseAssignmentExprVal(element, mode)) {
            errorExprExpected();
            return false;
        }
        if (mode == pmExecute)
            value.setProperty(m_Parser, name, element);
        if (cur() != ',')
            break;
    }
    return eatToken('}');
}

// arraylit -> '[' [assignexpr {',' assignexpr} [',']] ']'
bool VqsParserImp::parseArrayLiteral(VqsValue& value, ParseMode mode)
{
    if (mode == pmExecute)
        value = VqsArrayImp::createFromVector(VqsValueVector());
    for (int index = 0;; ++index) {
        next();
        if (cur() == ']')
            break;
        VqsValue element;
        if (!parseAssignmentExprVal(element, mode)) {
            errorExprExpected();
            return false;
        }
        if (mode == pmExecute)
            value.setProperty(m_Parser, std::to_wstring(index), element);
        if (cur() != ',')
            break;
    }
    return eatToken(']');
}

} // namespace Omrel::VQS
