#pragma once
// The built-in pictures: PNG bytes compiled into the program, decoded on first use and kept.

#include "ide/vqimageids.h"

#include <wx/icon.h>
#include <wx/image.h>

#include <cstdint>
#include <memory>

// One built-in picture: a complete PNG file.
struct PNG_TEXT_ENTRY {
    const unsigned char* data;
    int32_t size;
};

extern PNG_TEXT_ENTRY vqPngImages[vqPngImageCount];

class VqResource {
public:
    VqResource() = default;
    VqResource(const VqResource&) = delete;
    VqResource& operator=(const VqResource&) = delete;

    void init(const PNG_TEXT_ENTRY* table, int count);
    bool isInited() const { return table != nullptr; }
    // A copy sharing the decoded pixels; an empty image when the entry does not decode. An id
    // outside the table stops the program.
    wxImage getImage(int imageId);
    // Needs a display. An empty icon for an entry that does not decode.
    wxIcon getIcon(int imageId);
    // How many entries were decoded so far; a cached request decodes nothing.
    int decodeCount() const { return decodes; }

private:
    const PNG_TEXT_ENTRY* table = nullptr;
    int maxId = 0;
    std::unique_ptr<std::unique_ptr<wxImage>[]> cache;
    int decodes = 0;
};

extern VqResource vqResource;
