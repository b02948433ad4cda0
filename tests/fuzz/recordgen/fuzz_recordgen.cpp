// The record generator over recorded events that the input's bytes describe, as the agent link
// decodes them: objects, arrays whose length may say anything, strings with hostile characters and
// any length, dates, locators of simple and property-list parts, constant literals and values that
// share parts. Within the depth limits the generator writes (five levels for an argument or expected
// value, three for a table row, one inside a locator part), every event gives an engine error or a
// text that the analysis accepts without a syntax error.
//
// Bytes, each read as needed (0 once the input is used up): the first picks the generator; then the
// event's pieces follow in the order buildEvent reads them.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "harness/script_session.h"
#include "harness/script_stack_worker.h"

#include "ide/vqrecordgen.h"
#include "omrellib/_exception.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsdate.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsvalueimp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Omrel::VQS;

namespace {

constexpr int argumentLevels = 5;
constexpr int rowLevels = 3;
constexpr int partLevels = 1;

// Pieces of texts and names: the parser's punctuation, escapes, comment marks, keywords, non-ASCII.
const wchar_t* const pieces[] = {
    L"a", L"Z", L"_", L"7", L" ", L"\"", L"\\", L"\n", L"\r", L"\t", L"\x7f", L"\u2028", L"\u00e9", L"\u540d",
    L"\U0001F600", L":", L",", L";", L".", L"(", L")", L"{", L"}", L"[", L"]", L"/", L"*", L"'", L"+", L"=>",
    L"f()", L"null", L"new", L"default", L"var", L"ok", L"FlexButton", L"FlexPanel", L"any",
};
const wchar_t* const constantLiterals[] = {L"1", L"comp=>selectedIndex", L"getProjectGlobal(\"row\") + 1", L"[]"};

class EventBuilder {
public:
    EventBuilder(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    uint8_t byte() { return m_Used < m_Size ? m_Data[m_Used++] : 0; }

    std::wstring text(size_t maxPieces)
    {
        const uint8_t lengthByte = byte();
        // Now and then far longer than one string literal can hold.
        const size_t count = lengthByte & 0x80 ? (lengthByte & 0x7f) * 64 : lengthByte % (maxPieces + 1);
        std::wstring out;
        const uint8_t first = byte();
        const uint8_t step = byte();
        for (size_t i = 0; i < count; ++i)
            out += pieces[(first + i * step) % std::size(pieces)];
        return out;
    }

    // A value and the number of container levels it opens.
    std::pair<VqsValue, int> value(int levels)
    {
        const uint8_t kind = byte() % 11;
        switch (kind) {
        case 0: return leaf(VqsValue());
        case 1: return leaf(VqsValue((byte() & 1) != 0));
        case 2: return leaf(VqsValue(static_cast<int8_t>(byte())));
        case 3: return leaf(VqsValue(number()));
        case 4: return leaf(VqsValue(text(6)));
        case 5: return leaf(date());
        case 6: return leaf(locator());
        case 7: return levels > 0 ? array(levels) : leaf(VqsValue(1));
        case 8: return levels > 0 ? object(levels) : leaf(VqsValue(L"x"));
        default: return shared(levels);
        }
    }

    VqsValue locator()
    {
        const VqsValue locator = VqsLocatorClass::constructorFuncImp();
        auto* imp = static_cast<VqsLocatorImp*>(locator.getImp());
        const int parts = 1 + byte() % 3;
        for (int i = 0; i < parts; ++i) {
            if (byte() & 1) {
                const VqsValue name = byte() & 1 ? VqsValue(text(4)) : VqsValue();
                const std::wstring index = text(2);
                const std::wstring className = text(3);
                imp->addPart(name, index, className);
            } else {
                imp->Locator(nullptr, object(partLevels).first);
            }
        }
        return locator;
    }

    // An array of what `element` makes, whose length may claim fewer or far more elements.
    template <class Make>
    VqsValue arrayOf(int maxCount, Make element)
    {
        const int count = byte() % (maxCount + 1);
        VqsValueVector elements;
        for (int i = 0; i < count; ++i)
            elements.push_back(element());
        const VqsValue array = VqsArrayImp::createFromVector(elements);
        const uint8_t claim = byte();
        if (claim % 8 == 1)
            array.setProperty(nullptr, L"length", VqsValue(2000000000));
        else if (claim % 8 == 2)
            array.deleteProperty(nullptr, L"0");
        return array;
    }

    VqsValue argument(int levels)
    {
        if (byte() % 8 == 0) {
            const VqsValue literal = VqsObjectClass::constructorFuncImp();
            literal.setProperty(nullptr, L"___constliteral___",
                                VqsValue(constantLiterals[byte() % std::size(constantLiterals)]));
            return literal;
        }
        return value(levels).first;
    }

private:
    std::pair<VqsValue, int> leaf(const VqsValue& v) { return remember(v, 0); }

    std::pair<VqsValue, int> remember(const VqsValue& v, int height)
    {
        m_Built.emplace_back(v, height);
        return {v, height};
    }

    double number()
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | byte();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    VqsValue date()
    {
        const VqsValue date = VqsDateClass::constructorFuncImp();
        uint32_t seconds = 0;
        for (int i = 0; i < 4; ++i)
            seconds = seconds << 8 | byte();
        static_cast<VqsDateImp*>(date.getImp())->setDateNumericMS(static_cast<int32_t>(seconds) * 1000.0);
        return date;
    }

    std::pair<VqsValue, int> array(int levels)
    {
        int height = 0;
        const VqsValue array = arrayOf(6, [&] {
            auto [element, elementHeight] = value(levels - 1);
            height = std::max(height, elementHeight);
            return element;
        });
        return remember(array, height + 1);
    }

    std::pair<VqsValue, int> object(int levels)
    {
        const VqsValue object = VqsObjectClass::constructorFuncImp();
        int height = 0;
        const int count = byte() % 5;
        for (int i = 0; i < count; ++i) {
            const std::wstring name = text(3);
            auto [element, elementHeight] = value(levels - 1);
            height = std::max(height, elementHeight);
            object.setProperty(nullptr, name, element);
        }
        return remember(object, height + 1);
    }

    // A value built before, as a payload names an object again by reference, when it fits here.
    std::pair<VqsValue, int> shared(int levels)
    {
        if (m_Built.empty())
            return leaf(VqsValue());
        const auto& [v, height] = m_Built[byte() % m_Built.size()];
        if (height > levels)
            return leaf(VqsValue(L"deep"));
        return {v, height};
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Used = 0;
    std::vector<std::pair<VqsValue, int>> m_Built;
};

VqsValue buildEvent(EventBuilder& in, int generator)
{
    const VqsValue event = VqsObjectClass::constructorFuncImp();
    const uint8_t locator = in.byte();
    if (locator % 16 == 1)
        event.setProperty(nullptr, L"locator", VqsValue(in.text(3)));
    else if (locator % 16 != 2)
        event.setProperty(nullptr, L"locator", in.locator());
    if (generator == 0) {
        const uint8_t method = in.byte();
        event.setProperty(nullptr, L"method",
                          VqsValue(method % 4 == 0 ? in.text(3) : method % 4 == 1 ? L"list.select" : L"click"));
        if (in.byte() % 16 != 1)
            event.setProperty(nullptr, L"args", in.arrayOf(5, [&] { return in.argument(argumentLevels); }));
    } else if (generator == 1) {
        event.setProperty(nullptr, L"propList", in.arrayOf(3, [&] {
            const VqsValue checked = VqsObjectClass::constructorFuncImp();
            checked.setProperty(nullptr, L"name", VqsValue(in.byte() % 4 == 0 ? in.text(3) : L"selectedItem"));
            checked.setProperty(nullptr, L"value", in.argument(argumentLevels));
            return checked;
        }));
    } else {
        event.setProperty(nullptr, L"verifyMode", VqsValue(in.byte() % 5));
        event.setProperty(nullptr, L"fromRow", VqsValue(static_cast<int8_t>(in.byte())));
        event.setProperty(nullptr, L"toRow", VqsValue(static_cast<int8_t>(in.byte())));
        event.setProperty(nullptr, L"values", in.arrayOf(4, [&] { return in.value(rowLevels).first; }));
    }
    return event;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startScriptEngine();
    std::wstring text;
    {
        EventBuilder in(data, size);
        const int generator = in.byte() % 3;
        const VqsValue event = buildEvent(in, generator);
        try {
            text = generator == 0 ? genRecordText(event) : generator == 1 ? genVerifyText(event)
                                                                          : genTabularVerifyText(event);
        } catch (const Omrel::Exceptions::ExceptionBase&) {
            // The clear error the agent link reports; nothing was generated.
        }
    }
    vqsComplexValueManager.GC();
    if (text.empty())
        return 0;

    ErrorRegisterObserver observer;
    {
        fuzz::ScriptSession session(text, observer);
        VqsAnalyseStruct result;
        result.m_FileName = fuzz::ScriptSession::fileName;
        fuzz::ScriptStackWorker::instance().run([&] {
            session.bindInput();
            session.parser().analyse(result);
        });
    }
    for (const SyntaxErrorElem& diagnostic : observer.m_Errors)
        fuzz::check(diagnostic.kind != 1, "the generated text passes the analysis without a syntax error");
    return 0;
}
