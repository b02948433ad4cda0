#include "vqs/vqstextchange.h"

namespace Omrel::VQS {

namespace {

// A sixty-fourth more: room for a great many keys in a long text, and nothing for a short one, of
// which a run may hold thousands of copies.
size_t withRoom(size_t length)
{
    return length + length / 64;
}

} // namespace

void VqsTextChange::applyTo(std::wstring& text) const
{
    const size_t length = text.size() - static_cast<size_t>(to - from) + inserted.size();
    if (length > text.capacity())
        text.reserve(withRoom(length));
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), inserted);
}

std::wstring withRoomToGrow(std::wstring_view text)
{
    std::wstring copy;
    copy.reserve(withRoom(text.size()));
    copy.assign(text);
    return copy;
}

} // namespace Omrel::VQS
