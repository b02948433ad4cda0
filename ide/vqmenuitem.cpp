#include "ide/vqmenuitem.h"

#include "ide/vqresource.h"

wxMenuItem* appendMenuItem(wxMenu& menu, int id, const wxString& label, const wxString& help, const wxBitmap& bitmap)
{
    // No stock item has this id; the item holds it only while the toolkit builds it.
    constexpr int unstockedId = wxID_HIGHEST;
    auto* item = new wxMenuItem(&menu, unstockedId, label, help);
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
    menu.Append(item);
    item->SetId(id);
    // Again under the item's own id: an empty help string becomes the stock one.
    item->SetHelp(help);
    return item;
}

wxMenuItem* appendMenuItem(wxMenu& menu, int id, const wxString& label, const wxString& help, int image)
{
    return appendMenuItem(menu, id, label, help, image >= 0 ? wxBitmap(vqResource.getImage(image)) : wxNullBitmap);
}
