#include "ide/vqresource.h"

#include "omrellib/_assert.h"

#include <wx/bitmap.h>
#include <wx/log.h>
#include <wx/mstream.h>

VqResource vqResource;

void VqResource::init(const PNG_TEXT_ENTRY* entries, int count)
{
    table = entries;
    maxId = count;
    cache = std::make_unique<std::unique_ptr<wxImage>[]>(count);
}

wxImage VqResource::getImage(int imageId)
{
    // Compared unsigned, so that a negative id fails the same check.
    DBG_ASSERT_TEXT(static_cast<unsigned>(imageId) < static_cast<unsigned>(maxId), "imageId<maxId");
    if (cache[imageId])
        return *cache[imageId];
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ++decodes;
    wxMemoryInputStream stream(table[imageId].data, table[imageId].size);
    auto image = std::make_unique<wxImage>();
    {
        // A broken entry is reported by the result alone, not by a log message.
        wxLogNull quiet;
        if (!image->LoadFile(stream, wxBITMAP_TYPE_PNG) || !image->IsOk())
            return wxImage();
    }
    cache[imageId] = std::move(image);
    return *cache[imageId];
}

wxIcon VqResource::getIcon(int imageId)
{
    const wxImage image = getImage(imageId);
    wxIcon icon;
    // The toolkit asserts on an empty image.
    if (image.IsOk())
        icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}
