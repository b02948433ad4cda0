#include "ide/vqscriptview.h"

#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqresource.h"
#include "misc/stc/vqfontcache.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqstokens.h"

#include <wx/fdrepdlg.h>

DBG_UNIT_REGISTER()

wxDEFINE_EVENT(VQ_SCRIPT_CHANGED, VqScriptChangedEvent);
wxDEFINE_EVENT(VQ_NEWLINE_INSERTED, wxCommandEvent);
wxDEFINE_EVENT(VQ_CHECK_SYNTAX, wxCommandEvent);

const char* const CppWordlist0 = Omrel::VQS::vqsKeywordList.data();

namespace {
const wxColour black(0, 0, 0), white(255, 255, 255), green(0, 153, 0), keywordBlue(0, 51, 255),
    darkRed(153, 0, 0);
constexpr wxFontWeight normal = wxFONTWEIGHT_NORMAL, bold = wxFONTWEIGHT_BOLD;
constexpr wxFontStyle upright = wxFONTSTYLE_NORMAL, italic = wxFONTSTYLE_ITALIC;
} // namespace

const std::vector<EditorStyle> styles = {
    {VqsStyle::Default, false, normal, upright, black, white},
    {VqsStyle::Comment, false, normal, italic, green, white},
    {VqsStyle::CommentLine, false, normal, italic, green, white},
    {VqsStyle::CommentDoc, false, normal, italic, green, white},
    {VqsStyle::Number, false, normal, upright, wxColour(0, 0, 255), white},
    {VqsStyle::Word, false, bold, upright, keywordBlue, white},
    {VqsStyle::String, false, normal, upright, darkRed, white},
    {VqsStyle::Character, false, normal, upright, darkRed, white},
    {VqsStyle::Uuid, true, normal, upright, black, white},
    {VqsStyle::Preprocessor, false, normal, upright, black, white},
    {VqsStyle::Operator, true, normal, upright, black, white},
    {VqsStyle::Identifier, true, normal, upright, black, white},
    {VqsStyle::StringEol, true, normal, upright, black, white},
    {VqsStyle::Verbatim, true, normal, upright, black, white},
    {VqsStyle::Regex, false, normal, upright, darkRed, white},
    {VqsStyle::CommentLineDoc, false, normal, italic, green, white},
    {VqsStyle::Word2, false, bold, upright, wxColour(204, 102, 102), white},
    {VqsStyle::CommentDocKeyword, true, normal, upright, black, white},
    {VqsStyle::CommentDocKeywordError, true, normal, upright, black, white},
    {VqsStyle::GlobalClass, false, normal, upright, keywordBlue, white},
    {wxSTC_STYLE_BRACELIGHT, false, bold, upright, black, white},
    {wxSTC_STYLE_BRACEBAD, false, bold, upright, wxColour(255, 0, 0), white},
};

wxBEGIN_EVENT_TABLE(VqScriptView, wxStyledTextCtrl)
    EVT_SET_FOCUS(VqScriptView::OnSetFocus)
    EVT_KILL_FOCUS(VqScriptView::OnKillFocus)
    EVT_STC_UPDATEUI(wxID_ANY, VqScriptView::OnUpdateUI)
    EVT_STC_STYLENEEDED(wxID_ANY, VqScriptView::OnStyleNeeded)
    EVT_STC_MODIFIED(wxID_ANY, VqScriptView::OnModified)
    EVT_STC_CHARADDED(wxID_ANY, VqScriptView::OnCharAdded)
    EVT_STC_DWELLSTART(wxID_ANY, VqScriptView::OnDwellStart)
    EVT_STC_DWELLEND(wxID_ANY, VqScriptView::OnDwellEnd)
    EVT_STC_MARGINCLICK(wxID_ANY, VqScriptView::OnMarginClick)
    EVT_MOUSEWHEEL(VqScriptView::OnMouseWheel)
    EVT_MENU(wxID_UNDO, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_REDO, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_CUT, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_PASTE, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_COPY, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_CLEAR, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_SELECTALL, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_FIND, VqScriptView::OnEditCmd)
    EVT_MENU(wxID_REPLACE, VqScriptView::OnEditCmd)
    EVT_MENU(ID_GOTO_LINE, VqScriptView::OnEditCmd)
    EVT_UPDATE_UI(wxID_UNDO, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_REDO, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_CUT, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_PASTE, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_COPY, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_CLEAR, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_SELECTALL, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_FIND, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(wxID_REPLACE, VqScriptView::OnUpdateEditCmd)
    EVT_UPDATE_UI(ID_GOTO_LINE, VqScriptView::OnUpdateEditCmd)
    EVT_MENU(ID_TOGGLE_BREAKPOINT, VqScriptView::OnBpToggle)
    EVT_MENU(ID_ENABLE_BREAKPOINT, VqScriptView::OnBpEnable)
    EVT_MENU(ID_DISABLE_BREAKPOINT, VqScriptView::OnBpDisable)
    EVT_UPDATE_UI(ID_ENABLE_BREAKPOINT, VqScriptView::OnUpdateBpEnable)
    EVT_UPDATE_UI(ID_DISABLE_BREAKPOINT, VqScriptView::OnUpdateBpDisable)
    EVT_MENU_RANGE(ID_TOGGLE_BOOKMARK_FIRST, ID_TOGGLE_BOOKMARK_FIRST + 9, VqScriptView::OnBmToggle)
    EVT_MENU_RANGE(ID_GOTO_BOOKMARK_FIRST, ID_GOTO_BOOKMARK_FIRST + 9, VqScriptView::OnBmGoto)
    EVT_RIGHT_UP(VqScriptView::OnMouseRightUp)
    EVT_CONTEXT_MENU(VqScriptView::OnContextMenu)
    EVT_MENU(wxID_HELP_CONTEXT, VqScriptView::OnHelpContext)
    EVT_COMMAND(wxID_ANY, VQ_NEWLINE_INSERTED, VqScriptView::OnNewLineInserted)
    EVT_COMMAND(wxID_ANY, VQ_CHECK_SYNTAX, VqScriptView::OnCheckSyntax)
    EVT_KEY_DOWN(VqScriptView::OnKeyDown)
    EVT_FIND(wxID_ANY, VqScriptView::OnFindDialog)
    EVT_FIND_NEXT(wxID_ANY, VqScriptView::OnFindDialog)
    EVT_FIND_REPLACE(wxID_ANY, VqScriptView::OnFindDialog)
    EVT_FIND_REPLACE_ALL(wxID_ANY, VqScriptView::OnFindDialog)
    EVT_FIND_CLOSE(wxID_ANY, VqScriptView::OnFindDialog)
wxEND_EVENT_TABLE()

namespace {

// Marker number, symbol background and built-in image (-1: a whole-line background).
struct MarkerLook {
    int marker;
    wxColour background;
    int image;
};

std::vector<MarkerLook> markerLooks()
{
    const wxColour red(255, 30, 64), grey(128, 128, 128);
    std::vector<MarkerLook> looks;
    for (int i = 0; i < 10; ++i)
        looks.push_back({VqScriptView::mkBookmark0 + i, red, VQ_IMAGE_BM0 + i});
    looks.push_back({VqScriptView::mkBreakpoint, red, VQ_IMAGE_BP_SMALL});
    looks.push_back({VqScriptView::mkBreakpointDisabled, grey, VQ_IMAGE_BP_SMALL_DIS});
    looks.push_back({VqScriptView::mkBreakpointInvalid, grey, VQ_IMAGE_BP_SMALL_INV});
    looks.push_back({VqScriptView::mkDebugLine, wxColour(200, 255, 180), -1});
    looks.push_back({VqScriptView::mkSyntaxError, wxNullColour, VQ_IMAGE_SYNTAX_ERROR});
    return looks;
}

std::string blankSeparated(const Omrel::Containers::Vector<std::wstring>& names)
{
    std::string words;
    for (const std::wstring& name : names)
        words += wxString(name).ToStdString(wxConvUTF8) + " ";
    return words;
}

} // namespace

VqScriptView::VqScriptView(wxWindow* parent, VqBreakpointManager* breakpointManager)
    : wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      breakpointManager(breakpointManager)
{
    SetMouseDwellTime(300);
    StyleClearAll();
    // The colouriser is ours: the control asks for styles through wxEVT_STC_STYLENEEDED.
    SetLexer(wxSTC_LEX_CONTAINER);
    SetWrapMode(wxSTC_WRAP_NONE);

    keywords.set(0, CppWordlist0);
    Omrel::Containers::Vector<std::wstring> globalNames;
    using namespace Omrel::VQS;
    for (Omrel::Containers::Hashtable<VqsImpMethod>::Iter it(&vqsGlobalClass.instanceMethods); it.current; it++)
        globalNames.push_back(it.current->item->name);
    for (Omrel::Containers::Hashtable<VqsClassMethod>::Iter it(&vqsGlobalClass.classMethods); it.current; it++)
        globalNames.push_back(it.current->item->name);
    keywords.set(1, blankSeparated(globalNames));
    loadEnvKeywords();

    SetModEventMask(0x1FFF);
    for (const MarkerLook& look : markerLooks()) {
        if (look.image < 0) {
            MarkerDefine(look.marker, wxSTC_MARK_BACKGROUND, wxNullColour, look.background);
            continue;
        }
        MarkerDefineBitmap(look.marker, wxBitmap(vqResource.getImage(look.image)));
        if (look.background.IsOk())
            MarkerSetBackground(look.marker, look.background);
    }
    IndicatorSetForeground(0, wxColour(255, 0, 0));
    RegisterImage(1, wxBitmap(vqResource.getImage(VQ_IMAGE_VAR)));
    RegisterImage(2, wxBitmap(vqResource.getImage(VQ_IMAGE_FUNC)));
    RegisterImage(3, wxBitmap(vqResource.getImage(VQ_IMAGE_EVENT)));
    AutoCompSetDropRestOfWord(true);
    AutoCompSetIgnoreCase(true);
    SetVisiblePolicy(wxSTC_VISIBLE_STRICT, 1);
    SetCodePage(wxSTC_CP_UTF8);

    // No line cut, delete, transpose or duplicate, case change, paragraph or word-part moves, no
    // keyboard zoom.
    const std::pair<int, int> removedKeys[] = {
        {'L', wxSTC_KEYMOD_CTRL},  {'L', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT},
        {'T', wxSTC_KEYMOD_CTRL},  {'T', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT},
        {'D', wxSTC_KEYMOD_CTRL},  {'U', wxSTC_KEYMOD_CTRL},
        {'U', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT}, {'[', wxSTC_KEYMOD_CTRL},
        {'[', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT}, {']', wxSTC_KEYMOD_CTRL},
        {']', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT}, {'/', wxSTC_KEYMOD_CTRL},
        {'/', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT}, {'\\', wxSTC_KEYMOD_CTRL},
        {'\\', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT}, {wxSTC_KEY_ADD, wxSTC_KEYMOD_CTRL},
        {wxSTC_KEY_SUBTRACT, wxSTC_KEYMOD_CTRL}, {wxSTC_KEY_DIVIDE, wxSTC_KEYMOD_CTRL},
    };
    for (const auto& [key, modifiers] : removedKeys)
        CmdKeyClear(key, modifiers);
    UsePopUp(wxSTC_POPUP_ALL);
    notifyChanges = true;
}

void VqScriptView::loadEnvKeywords()
{
    Omrel::Containers::Vector<std::wstring> names;
    Omrel::VQS::vqsEnv.getClassNames(names);
    keywords.set(3, blankSeparated(names));
    // Words already styled take their new list at the next styling pass.
    Colourise(0, -1);
}

void VqScriptView::refreshPreferences()
{
    SetTabWidth(editPrefs.tabSize);
    SetIndent(editPrefs.tabSize);
    SetUseTabs(editPrefs.useTab);
    SetTabIndents(false);
    SetBackSpaceUnIndents(editPrefs.backspaceUnindent);

    SetMarginType(0, wxSTC_MARGIN_SYMBOL);
    SetMarginWidth(0, 16);
    SetMarginMask(0, 0xFFFFFF);
    SetMarginSensitive(0, true);
    SetMarginType(1, wxSTC_MARGIN_NUMBER);
    SetMarginWidth(1, editPrefs.lineNumbers ? 32 : 0);
    SetMarginMask(1, 0);

    const bool rebuild = editPrefs.syntaxHighlight != lastSyntaxHighlight || editPrefs.fontName != lastFontName ||
                         editPrefs.fontSize != lastFontSize;
    lastSyntaxHighlight = editPrefs.syntaxHighlight;
    lastFontName = editPrefs.fontName;
    lastFontSize = editPrefs.fontSize;
    if (rebuild) {
        const EditorStyle& base = styles.front();
        const std::string face = lastFontName.ToStdString(wxConvUTF8);
        // Every style takes its font from the cache, so equal descriptions share one font.
        const auto fontFor = [&](wxFontWeight weight, wxFontStyle style) {
            std::unique_ptr<wxFont> font = getFont(face.c_str(), lastFontSize, weight == wxFONTWEIGHT_BOLD,
                                                   style == wxFONTSTYLE_ITALIC, true, wxFONTENCODING_DEFAULT);
            font->SetFamily(wxFONTFAMILY_MODERN);
            return font;
        };
        const std::unique_ptr<wxFont> defaultFont = fontFor(base.weight, base.fontStyle);
        const auto apply = [this](int style, const wxFont& font, const wxColour& fore, const wxColour& back) {
            StyleSetFont(style, const_cast<wxFont&>(font));
            StyleSetForeground(style, fore);
            StyleSetBackground(style, back);
        };
        apply(wxSTC_STYLE_DEFAULT, *defaultFont, base.foreground, base.background);
        for (const EditorStyle& entry : styles)
            apply(entry.style, *defaultFont, base.foreground, base.background);
        if (lastSyntaxHighlight)
            for (const EditorStyle& entry : styles)
                if (!entry.keepDefault)
                    apply(entry.style, *fontFor(entry.weight, entry.fontStyle), entry.foreground, entry.background);
    }
    if (!editPrefs.autoCheckSyntax)
        clearAllSyntaxErrorMarkers();
}

void VqScriptView::OnStyleNeeded(wxStyledTextEvent& event)
{
    // From the line before the first unstyled byte: a "\r" that ended it may now stand before "\n".
    const int firstLine = std::max(0, LineFromPosition(GetEndStyled()) - 1);
    const int start = PositionFromLine(firstLine);
    const int lastLine = LineFromPosition(std::max(start, event.GetPosition() - 1));
    const int end = lastLine + 1 < GetLineCount() ? PositionFromLine(lastLine + 1) : GetLength();
    const std::string_view text(GetCharacterPointer(), static_cast<size_t>(GetLength()));
    std::vector<unsigned char> out;
    const VqsColouriseRange range{static_cast<size_t>(start), static_cast<size_t>(end - start),
                                  start > 0 ? GetStyleAt(start - 1) : 0};
    colouriseVqs(text, range, keywords, false, [this](size_t p) { return GetStyleAt(static_cast<int>(p)); }, out);
    StartStyling(start);
    SetStyleBytes(static_cast<int>(out.size()), reinterpret_cast<char*>(out.data()));
}

int VqScriptView::correctPos(int pos)
{
    if (pos <= 0)
        return 0;
    pos = std::min(pos, GetLength());
    const int line = LineFromPosition(pos);
    return lineCharStart(line) + CountCharacters(lineStart(line), pos);
}

int VqScriptView::correctPosToMultiByteLen(int from, int offset)
{
    if (from >= offset)
        return 0;
    const int target = correctPos(from) + offset - from;
    // The last line starting at or before the character.
    int low = 0, high = GetLineCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (lineCharStart(middle) <= target)
            low = middle;
        else
            high = middle - 1;
    }
    const int start = lineStart(low);
    if (target == lineCharStart(low))
        return start;
    // Counted by the control, whatever the characters' lengths; past the end (where the control
    // answers 0), the end.
    const int position = PositionRelative(start, target - lineCharStart(low));
    return position > start ? position : GetLength();
}

int VqScriptView::calcUTF8Len(const wxString& text, int from, int to)
{
    if (from >= to || from < 0)
        return 0;
    return static_cast<int>(text.Mid(static_cast<size_t>(from), static_cast<size_t>(to - from)).utf8_str().length());
}

bool VqScriptView::runBlocksEdits()
{
    if (!runner)
        return false;
    // Whatever the preference: a script that runs, steps or has yet to stand still at its break reads
    // the text at any moment.
    return runner->scriptReadsText() || (prefs.markReadOnly && runner->isRunnigOrDebugging());
}

void VqScriptView::refreshReadOnly()
{
    SetReadOnly(!fileWritable || runBlocksEdits());
}

void VqScriptView::OnSetFocus(wxFocusEvent& event)
{
    if (updateInfoCallback) {
        SetOvertype(VqMainView::overtypeMode);
        refreshReadOnly();
        updateInfoCallback(updateInfoData);
    }
    event.Skip();
}

void VqScriptView::OnKillFocus(wxFocusEvent& event)
{
    Cancel();
    event.Skip();
}

void VqScriptView::OnUpdateUI(wxStyledTextEvent& event)
{
    if (updateInfoCallback)
        updateInfoCallback(updateInfoData);
    const int caret = GetCurrentPos();
    const int before = caret > 0 ? caret - 1 : -1;
    const int ch = before >= 0 ? GetCharAt(before) : 0;
    if (ch && wxString("{}[]()").Find(wxUniChar(ch)) != wxNOT_FOUND) {
        const int partner = BraceMatch(before);
        if (partner == wxSTC_INVALID_POSITION)
            BraceBadLight(before);
        else
            BraceHighlight(before, partner);
    } else {
        BraceHighlight(wxSTC_INVALID_POSITION, wxSTC_INVALID_POSITION);
    }
    event.Skip();
}

void VqScriptView::OnMouseWheel(wxMouseEvent& event)
{
    // No zoom by wheel.
    if (event.ControlDown())
        return;
    event.Skip();
}
