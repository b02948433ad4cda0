// The page's context menu: page, breakpoint, bookmark and clipboard commands, built afresh at each
// right click so the bookmark entries show where each bookmark is.
#include "ide/vqmainview.h"
#include "ide/vqmenuitem.h"
#include "ide/vqresource.h"
#include "ide/vqscriptview.h"

#include <wx/menu.h>

namespace {

// One plain item; image -1: none.
struct ContextRow {
    int id;
    const wchar_t* label;
    const wchar_t* help;
    int image;
};

void appendRows(wxMenu& menu, std::initializer_list<ContextRow> rows)
{
    for (const ContextRow& row : rows)
        appendMenuItem(menu, row.id, row.label, row.help, row.image);
}

} // namespace

std::unique_ptr<wxMenu> VqScriptView::buildContextMenu()
{
    auto menu = std::make_unique<wxMenu>();
    appendRows(*menu, {{wxID_CLOSE, L"C&lose Page", L"", -1}});
    menu->AppendSeparator();
    appendRows(*menu, {{ID_TOGGLE_BREAKPOINT, L"Toggle &Breakpoint", L"", VQ_IMAGE_BP},
                       {ID_ENABLE_BREAKPOINT, L"&Enable Breakpoint", L"", -1},
                       {ID_DISABLE_BREAKPOINT, L"D&isable Breakpoint", L"", -1}});
    menu->AppendSeparator();
    auto* toggle = new wxMenu;
    auto* go = new wxMenu;
    for (int i = 0; i < 10; ++i) {
        const int line = bookmarkLine(i);
        const wxString label = line >= 0 ? wxString::Format(wxS("Bookmark &%d - line %d"), i, line + 1)
                                         : wxString::Format(wxS("Bookmark &%d"), i);
        toggle->AppendCheckItem(ID_TOGGLE_BOOKMARK_FIRST + i, label)->Check(line >= 0);
        wxMenuItem* target = go->AppendCheckItem(ID_GOTO_BOOKMARK_FIRST + i, label);
        target->Check(line >= 0);
        target->Enable(line >= 0);
    }
    menu->AppendSubMenu(toggle, wxS("Toggle Book&mark"));
    menu->AppendSubMenu(go, wxS("&Goto Bookmark"));
    menu->AppendSeparator();
    appendRows(*menu, {{wxID_CUT, L"Cu&t", L"Cut to Clipboard", VQ_IMAGE_CUT},
                       {wxID_COPY, L"&Copy", L"Copy to Clipboard", VQ_IMAGE_COPY},
                       {wxID_PASTE, L"&Paste", L"Paste from Clipboard", VQ_IMAGE_PASTE},
                       {wxID_CLEAR, L"&Delete", L"Delete", VQ_IMAGE_DELETE}});
    menu->AppendSeparator();
    appendRows(*menu, {{wxID_SELECTALL, L"Select &All", L"", -1}});
    return menu;
}

void VqScriptView::ShowContextMenu(const wxPoint& point)
{
    const std::unique_ptr<wxMenu> menu = buildContextMenu();
    PopupMenu(menu.get(), point + wxPoint(2, 2));
}

void VqScriptView::OnMouseRightUp(wxMouseEvent& event)
{
    ShowContextMenu(event.GetPosition());
}

void VqScriptView::OnContextMenu(wxContextMenuEvent& event)
{
    // The right button's press asks for the control's own menu too, whose grab would swallow the release
    // that shows the page's.
    if (event.GetPosition() == wxDefaultPosition)
        event.Skip();
}
