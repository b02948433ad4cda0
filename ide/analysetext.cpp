/*
 * Turns analysis results into plain strings for display, without keeping any state between calls.
 */
#include "ide/analysetext.h"

using Omrel::VQS::VqsAutoCompleteItem;
using Omrel::VQS::VqsAutoCompleteMap;

// A property Width followed by a method Close gives "Width?1 Close?2 ", with the closing blank
// kept.
wxString completionListText(const VqsAutoCompleteMap& items)
{
    wxString list;
    for (VqsAutoCompleteMap::Iterator it(items); !it.atEnd; it++) {
        list += it.key().text();
        switch (it.data().m_Kind) {
        case VqsAutoCompleteItem::property:
            list += wxS("?1 ");
            break;
        case VqsAutoCompleteItem::method:
            list += wxS("?2 ");
            break;
        case VqsAutoCompleteItem::applicationMethod:
            list += wxS("?3 ");
            break;
        default:
            list += wxS(" ");
        }
    }
    return list;
}

// With width 5, "aa bb cc" passes the width at index 6 and breaks at the blank at 5, giving "aa
// bb\ncc"; with maxLines 1 it returns "aa bb". A maxLines of 0 sets no limit.
wxString wrapText(const wxString& text, int width, int maxLines)
{
    wxString out = text;
    int col = 0, lines = 0;
    long lastBlank = -1;
    for (size_t i = 0; i < out.length(); ++i) {
        const wxUniChar c = out[i];
        if (c == ' ')
            lastBlank = static_cast<long>(i);
        if (c == '\n') {
            if (++lines == maxLines)
                return out.Left(i);
            col = 0;
            lastBlank = -1;
        }
        if (lastBlank > 0 && col > width) {
            if (++lines == maxLines)
                return out.Left(static_cast<size_t>(lastBlank));
            // The break replaces the blank, so the length and the index i stay valid; col restarts
            // from the characters already read past it.
            out[static_cast<size_t>(lastBlank)] = '\n';
            col = static_cast<int>(i - static_cast<size_t>(lastBlank));
            lastBlank = -1;
        }
        ++col;
    }
    return out;
}
