/*
 * Turns the shared list of user messages into coloured lines of text and leads from a line back to
 * its message. Each draw passes through drawMsg, which applies the type filter, writes the prefix
 * and records in lineToMessage which list index every line came from. New messages are appended by
 * drawNew, while a changed switch or filter needs refresh, because prefix and filter are baked
 * into the text already drawn. Filter, switches and gauge rectangle are static, so all pages share
 * them. The panel builds the toolbar first, since the text control needs its gauge.
 */
#include "ide/vqmessageview.h"

#include "ide/vqcontextmenu.h"
#include "ide/vqmainview.h"
#include "ide/vqmenuitem.h"
#include "ide/vqresource.h"
#include "vqproject.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>

wxDEFINE_EVENT(VQ_MESSAGE_VIEW_REFRESH, wxCommandEvent);

const VqMessageFilter messageFilter[4] = {
    {L"All", static_cast<int>(0xFFFFFF7F)},  // every type but the end of a project
    {L"Trace+Errors", umtTrace | umtError},
    {L"Trace only", umtTrace},
    {L"Errors only", umtError},
};

// These two change together in setFilter: the name goes to the combo box and the configuration,
// the mask decides what drawMsg lets through.
wxString VqMessageViewTextCtrl::filter = wxS("All");
int VqMessageViewTextCtrl::filterMask = static_cast<int>(0xFFFFFFFF);
bool VqMessageViewTextCtrl::showTime = true;
bool VqMessageViewTextCtrl::showLocation = true;
bool VqMessageView::isVisible = false;
wxRect VqMessageView::gaugeRect;

namespace {

const wxColour prefixColour(96, 96, 96);
// The gauge appears from 501 messages on and moves every 200: with 600 messages it is set at 0,
// 200 and 400, then hidden.
const int gaugeThreshold = 500;
const int gaugeStep = 200;

// Compares the whole type value, not single bits, so any value without a case of its own gets the
// grey of the prefix.
wxColour typeColour(int type)
{
    switch (type) {
    case umtAction:
        return wxColour(0, 0, 128);
    case umtVerification:
        return wxColour(0, 128, 0);
    case umtWarning:
        return wxColour(224, 48, 160);
    case umtError:
        return wxColour(255, 0, 0);
    default:
        return prefixColour;
    }
}

// The match is exact, case included. The row returned belongs to the static table, so the pointer
// stays valid.
const VqMessageFilter* findFilter(const wxString& name)
{
    for (const VqMessageFilter& row : messageFilter)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Builds the grey part of a line from the two switches; it is empty when both are off. With both
// on, line index 11 of a file gives something like "09:05:03.007 name(12) ", as stored lines count
// from 0 and shown ones from 1.
wxString messagePrefix(const VqUserMessage& message)
{
    wxString prefix;
    if (VqMessageViewTextCtrl::showTime) {
        int hour = 0, minute = 0, second = 0, millisecond = 0;
        message.time.decodeTime(hour, minute, second, millisecond);
        prefix = wxString::Format(wxS("%02d:%02d:%02d.%03d "), hour, minute, second, millisecond);
    }
    if (VqMessageViewTextCtrl::showLocation && !message.fileName.empty()) {
        wxString file = message.fileName;
        // Without a frame or an open project there is nothing to be relative to, and the name is
        // shown as stored.
        if (VqMainView::mainView && VqMainView::mainView->project)
            file = VqMainView::mainView->project->getRelativeFileName(file);
        prefix += wxString::Format(wxS("%s(%d) "), file, message.line + 1);
    }
    return prefix;
}

} // namespace

wxBEGIN_EVENT_TABLE(VqMessageViewTextCtrl, wxTextCtrl)
    EVT_COMMAND(wxID_ANY, VQ_MESSAGE_VIEW_REFRESH, VqMessageViewTextCtrl::OnActivate)
    EVT_UPDATE_UI(wxID_UNDO, VqMessageViewTextCtrl::OnUpdateUndo)
    EVT_CONTEXT_MENU(VqMessageViewTextCtrl::OnContextMenu)
    EVT_MENU(wxID_COPY, VqMessageViewTextCtrl::OnCopy)
    EVT_MENU(wxID_SELECTALL, VqMessageViewTextCtrl::OnSelectAll)
    EVT_MENU(ID_CLEAR_ALL, VqMessageViewTextCtrl::OnClearAll)
    EVT_UPDATE_UI(wxID_COPY, VqMessageViewTextCtrl::OnUpdateCopy)
    EVT_UPDATE_UI(wxID_SELECTALL, VqMessageViewTextCtrl::OnUpdateSelectAll)
    EVT_UPDATE_UI(ID_CLEAR_ALL, VqMessageViewTextCtrl::OnUpdateClearAll)
    EVT_LEFT_DCLICK(VqMessageViewTextCtrl::OnLMouseDClick)
    EVT_KEY_DOWN(VqMessageViewTextCtrl::OnKeyDown)
wxEND_EVENT_TABLE()

VqMessageViewTextCtrl::VqMessageViewTextCtrl(wxWindow* parent, int id, const wxString& value, VqUserMessageList* list,
                                             wxGauge* gauge)
    : wxTextCtrl(parent, id, value, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_DONTWRAP | wxHSCROLL | wxBORDER_NONE),
      userMessages(list), progressGauge(gauge)
{
    SetDefaultStyle(wxTextAttr(prefixColour));
    // Drawn once the loop runs, so a page opened over a filled list shows it all.
    wxCommandEvent event(VQ_MESSAGE_VIEW_REFRESH, GetId());
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
}

// Appends one message, or nothing when it is null or filtered out; such a message gets no entry in
// lineToMessage. The index must be its place in userMessages, because messageAt looks it up there
// later.
void VqMessageViewTextCtrl::drawMsg(const VqUserMessage* message, int index)
{
    if (!message || !(message->type & filterMask))
        return;
    Freeze();
    SetInsertionPointEnd();
    const wxString prefix = messagePrefix(*message);
    // Taken before the append, so that the two style ranges below can be counted from it: the
    // prefix first, then the text up to the new end.
    const long start = GetLastPosition();
    AppendText(prefix + message->text + wxS("\n"));
    // A text with line breaks fills several lines, and each needs its own entry: "a\nb" at index 7
    // adds 7 twice. This holds only while the control does not wrap, hence wxTE_DONTWRAP in the
    // constructor.
    const auto lines = 1 + std::count(message->text.begin(), message->text.end(), wxS('\n'));
    lineToMessage.insert(lineToMessage.end(), lines, index);
    const long textStart = start + static_cast<long>(prefix.length());
    SetStyle(start, textStart, wxTextAttr(prefixColour));
    SetStyle(textStart, GetLastPosition(), wxTextAttr(typeColour(message->type)));
    ScrollLines(1);
    Thaw();
}

// Draws the entries from first up to, but not including, end. The freeze here encloses those of
// drawMsg, so the window repaints once for the batch.
void VqMessageViewTextCtrl::drawMsgRange(int first, int end)
{
    Freeze();
    for (int i = first; i < end; ++i)
        drawMsg((*userMessages)[i], i);
    // Only ever raised here, so redrawing an early range does not make drawNew repeat later
    // entries. A negative end is cut to 0 before the cast, which would otherwise make it a huge
    // count.
    drawnCount = std::max(drawnCount, static_cast<size_t>(std::max(end, 0)));
    Thaw();
    Refresh();
    Update();
}

// If the list grew from 10 to 13 entries, this draws 10, 11 and 12. Filtered entries count as
// drawn too, so a wider filter shows them only after refresh.
void VqMessageViewTextCtrl::drawNew()
{
    if (drawnCount < userMessages->size())
        drawMsgRange(static_cast<int>(drawnCount), static_cast<int>(userMessages->size()));
}

// Rebuilds the whole text under the current filter and switches. The gauge sits in the toolbar,
// outside the frozen control, so it can move while the text stands still.
void VqMessageViewTextCtrl::refresh()
{
    const int count = static_cast<int>(userMessages->size());
    const bool withGauge = count > gaugeThreshold && progressGauge;
    if (withGauge) {
        progressGauge->SetRange(count);
        progressGauge->SetValue(0);
        // The constructor left the gauge at zero size, so it gets its measured place back before
        // it is shown.
        progressGauge->SetSize(VqMessageView::gaugeRect, wxSIZE_FORCE);
        progressGauge->Show();
    }
    Freeze();
    // The line table must be emptied along with the text, or the new lines would be looked up
    // under the old entries.
    lineToMessage.clear();
    Clear();
    for (int i = 0; i < count; ++i) {
        drawMsg((*userMessages)[i], i);
        if (withGauge && i % gaugeStep == 0)
            progressGauge->SetValue(i);
    }
    drawnCount = userMessages->size();
    Thaw();
    if (withGauge) {
        progressGauge->Hide();
        // Back to zero size as well as hidden, the state the constructor leaves it in.
        progressGauge->SetSize(wxRect(progressGauge->GetPosition(), wxSize(0, 0)), wxSIZE_FORCE);
    }
}

// The list holds plain pointers, so the messages are deleted before it is emptied; pointers
// obtained from messageAt are invalid afterwards. Count and line table are reset with it, as they
// refer to list positions that no longer exist.
void VqMessageViewTextCtrl::clearAll()
{
    for (const VqUserMessage* message : *userMessages)
        delete message;
    userMessages->clear();
    drawnCount = 0;
    lineToMessage.clear();
    Clear();
}

// An unknown name returns false and leaves the old filter in force. Nothing is redrawn here; the
// caller does that with refresh.
bool VqMessageViewTextCtrl::setFilter(const wxString& name)
{
    const VqMessageFilter* row = findFilter(name);
    if (!row)
        return false;
    filter = row->name;
    filterMask = row->mask;
    return true;
}

// Accepts any number, including the -1 of a failed hit test. Since each message ends with a line
// break, the empty last line lies just past the table and gives null.
const VqUserMessage* VqMessageViewTextCtrl::messageAt(long line) const
{
    if (line < 0 || static_cast<size_t>(line) >= lineToMessage.size())
        return nullptr;
    return (*userMessages)[lineToMessage[line]];
}

std::unique_ptr<wxMenu> VqMessageViewTextCtrl::createContextMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    const auto addRow = [&menu](int id, const wchar_t* caption, int image) {
        appendMenuItem(*menu, id, caption, wxEmptyString, image);
    };
    addRow(wxID_COPY, L"&Copy", VQ_IMAGE_COPY);
    addRow(wxID_SELECTALL, L"Select &All", -1);
    addRow(ID_CLEAR_ALL, L"C&lear All", VQ_IMAGE_DELETE);
    menu->AppendSeparator();
    // No event table here handles this id, so the command goes on to the parent windows, as it
    // does from the toolbar's Save button.
    addRow(ID_SAVE_OUTPUT, L"Save", VQ_IMAGE_SAVE);
    return menu;
}

void VqMessageViewTextCtrl::OnActivate(wxCommandEvent&)
{
    refresh();
}

void VqMessageViewTextCtrl::OnUpdateUndo(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

// The menu lives until the popup call returns and is then freed by the unique_ptr.
void VqMessageViewTextCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    const std::unique_ptr<wxMenu> menu = createContextMenu();
    popupContextMenu(this, menu.get(), event);
}

void VqMessageViewTextCtrl::OnCopy(wxCommandEvent&)
{
    Copy();
}

void VqMessageViewTextCtrl::OnSelectAll(wxCommandEvent&)
{
    SelectAll();
}

void VqMessageViewTextCtrl::OnClearAll(wxCommandEvent&)
{
    clearAll();
}

void VqMessageViewTextCtrl::OnUpdateCopy(wxUpdateUIEvent& event)
{
    event.Enable(CanCopy());
}

void VqMessageViewTextCtrl::OnUpdateSelectAll(wxUpdateUIEvent& event)
{
    event.Enable(!IsEmpty());
}

void VqMessageViewTextCtrl::OnUpdateClearAll(wxUpdateUIEvent& event)
{
    event.Enable(!IsEmpty());
}

// Opens the place a message refers to. A double click elsewhere, or on a message without a file,
// is skipped so that the control still does its usual selecting.
void VqMessageViewTextCtrl::OnLMouseDClick(wxMouseEvent& event)
{
    long column = 0;
    long line = -1;
    const VqUserMessage* message =
        HitTest(event.GetPosition(), &column, &line) == wxTE_HT_UNKNOWN ? nullptr : messageAt(line);
    if (!message || message->fileName.empty()) {
        event.Skip();
        return;
    }
    if (VqMainView::mainView)
        VqMainView::mainView->viewScript(message->fileName, message->line, message->col, false);
}

// Takes only a plain Escape, handing the frame an empty file name and -1 for line and column.
// Other keys must be skipped, or the control would lose scrolling and its own shortcuts.
void VqMessageViewTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetModifiers() != wxMOD_NONE || event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (VqMainView::mainView)
        VqMainView::mainView->viewScript(wxEmptyString, -1, -1, false);
}

wxBEGIN_EVENT_TABLE(VqMessageView, wxPanel)
    EVT_CHECKBOX(ID_MSG_SHOW_TIME, VqMessageView::OnCheckBox)
    EVT_CHECKBOX(ID_MSG_SHOW_LOCATION, VqMessageView::OnCheckBox)
    EVT_COMBOBOX(ID_MSG_FILTER, VqMessageView::OnCombobox)
wxEND_EVENT_TABLE()

VqMessageView::VqMessageView(wxWindow* parent, VqUserMessageList* list)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxEmptyString)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_NODIVIDER);
    const wxBitmap saveImage(vqResource.getImage(VQ_IMAGE_SAVE));
    toolBar->SetToolBitmapSize(saveImage.GetSize());
    toolBar->AddTool(ID_SAVE_OUTPUT, wxS("Save"), saveImage, wxNullBitmap, wxITEM_NORMAL,
                     wxS("Save messages to Xml file"), wxS("Save messages to XML file"));
    toolBar->AddSeparator();
    auto* timeBox = new wxCheckBox(toolBar, ID_MSG_SHOW_TIME, wxS("Show Time"));
    timeBox->SetValue(VqMessageViewTextCtrl::showTime);
    toolBar->AddControl(timeBox);
    toolBar->AddSeparator();
    auto* locationBox = new wxCheckBox(toolBar, ID_MSG_SHOW_LOCATION, wxS("Show Location"));
    locationBox->SetValue(VqMessageViewTextCtrl::showLocation);
    toolBar->AddControl(locationBox);
    toolBar->AddSeparator();
    auto* filterBox = new wxComboBox(toolBar, ID_MSG_FILTER, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                     nullptr, wxCB_READONLY);
    for (const VqMessageFilter& row : messageFilter)
        filterBox->Append(row.name);
    filterBox->SetSelection(0);
    // Shows the filter in force, which readConfig may have set before the page was built.
    filterBox->SetValue(VqMessageViewTextCtrl::filter);
    toolBar->AddControl(filterBox);
    auto* gauge = new wxGauge(toolBar, wxID_ANY, 0, wxDefaultPosition, wxSize(100, -1), wxGA_HORIZONTAL);
    toolBar->AddControl(gauge);

    // The first layout, with the gauge at its full 100 pixels, exists to measure gaugeRect. The
    // gauge is then shrunk to nothing and the toolbar laid out again.
    toolBar->Realize();
    gaugeRect = gauge->GetRect();
    gauge->Hide();
    gauge->SetSize(wxRect(gauge->GetPosition(), wxSize(0, 0)), wxSIZE_FORCE);
    toolBar->Realize();
    // The toolbar's second layout can leave its controls undrawn until they are shown again.
    for (wxWindow* control : {static_cast<wxWindow*>(timeBox), static_cast<wxWindow*>(locationBox),
                              static_cast<wxWindow*>(filterBox)}) {
        control->Hide();
        control->Show();
    }

    sizer->Add(toolBar, 0, wxEXPAND);
    messageText = new VqMessageViewTextCtrl(this, wxID_ANY, wxEmptyString, list, gauge);
    sizer->Add(messageText, 1, wxEXPAND);
    SetSizer(sizer);
    isVisible = true;
}

VqMessageView::~VqMessageView()
{
    // writeConfig stores this flag, so it has to run while the page still exists to record it as
    // visible.
    isVisible = false;
}

// Can run before any page exists, as it sets only static values. Missing entries keep the current
// setting, an unknown filter name is ignored, and without a stored visibility, or without a
// configuration, the page counts as visible.
bool VqMessageView::readConfig(wxConfigBase* config)
{
    if (!config)
        return true;
    const wxString key = wxS("/Desktop/Messages/Filter");
    if (config->HasEntry(key))
        VqMessageViewTextCtrl::setFilter(config->Read(key, wxS("All")));
    long value = 0;
    if (config->Read(wxS("/Desktop/Messages/ShowTime"), &value))
        VqMessageViewTextCtrl::showTime = value != 0;
    if (config->Read(wxS("/Desktop/Messages/ShowLocation"), &value))
        VqMessageViewTextCtrl::showLocation = value != 0;
    isVisible = config->Read(wxS("/Desktop/Messages/Visible"), 1L) != 0;
    return isVisible;
}

void VqMessageView::writeConfig(wxConfigBase* config)
{
    if (!config)
        return;
    config->Write(wxS("/Desktop/Messages/Visible"), isVisible ? 1L : 0L);
    config->Write(wxS("/Desktop/Messages/Filter"), VqMessageViewTextCtrl::filter);
    config->Write(wxS("/Desktop/Messages/ShowTime"), VqMessageViewTextCtrl::showTime);
    config->Write(wxS("/Desktop/Messages/ShowLocation"), VqMessageViewTextCtrl::showLocation);
}

void VqMessageView::OnCheckBox(wxCommandEvent& event)
{
    if (!messageText)
        return;
    if (event.GetId() == ID_MSG_SHOW_TIME)
        VqMessageViewTextCtrl::showTime = event.IsChecked();
    else
        VqMessageViewTextCtrl::showLocation = event.IsChecked();
    // The prefix is part of the drawn text, so switching it means drawing everything again.
    messageText->refresh();
    messageText->SetFocus();
}

void VqMessageView::OnCombobox(wxCommandEvent& event)
{
    if (!messageText)
        return;
    if (VqMessageViewTextCtrl::setFilter(event.GetString()))
        messageText->refresh();
    messageText->SetFocus();
}
