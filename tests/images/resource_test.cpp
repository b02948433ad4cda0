// The built-in pictures without a display: every id decodes to its size, once.
#include "ide/vqresource.h"
#include "omrellib/_assert.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The default branch covers two groups: ids from VQ_IMAGE_BM0 to VQ_IMAGE_BM9 are 14 by 14, and an
// id named in no case is taken as 16 by 16. A new picture of another size therefore needs its own
// case here.
wxSize expectedSize(int id)
{
    switch (id) {
    case VQ_IMAGE_LOGO16A:
        return {16, 16};
    case VQ_IMAGE_LOGO48A:
        return {48, 48};
    case VQ_IMAGE_LOGO64A:
        return {64, 64};
    case VQ_IMAGE_LOGO32A:
        return {32, 32};
    case VQ_IMAGE_LOGO256A:
        return {256, 256};
    case VQ_IMAGE_ABOUT:
        return {380, 97};
    case VQ_IMAGE_BP_SMALL:
    case VQ_IMAGE_BP_SMALL_DIS:
    case VQ_IMAGE_BP_SMALL_INV:
        return {11, 11};
    case VQ_IMAGE_LOCK:
    case VQ_IMAGE_SYNTAX_ERROR:
        return {12, 12};
    default:
        return id >= VQ_IMAGE_BM0 && id <= VQ_IMAGE_BM9 ? wxSize(14, 14) : wxSize(16, 16);
    }
}

} // namespace

TEST(BuiltInImages, EveryIdHasItsSize)
{
    // An id is an index into vqPngImages, so an entry added or dropped ahead of one of these ids
    // would shift it. With 78 entries the last index is 77.
    ASSERT_EQ(vqPngImageCount, 78);
    EXPECT_EQ(VQ_IMAGE_ABOUT, 27);
    EXPECT_EQ(VQ_IMAGE_BM0, 32);
    EXPECT_EQ(VQ_IMAGE_BP, 42);
    EXPECT_EQ(VQ_IMAGE_SYNTAX_ERROR, 77);
    VqResource resource;
    resource.init(vqPngImages, vqPngImageCount);
    for (int id = 0; id < vqPngImageCount; ++id) {
        const wxImage image = resource.getImage(id);
        ASSERT_TRUE(image.IsOk()) << id;
        EXPECT_EQ(image.GetSize(), expectedSize(id)) << id;
        // Icons are drawn on a transparent ground; the About logo is a white banner.
        EXPECT_EQ(image.HasAlpha(), id != VQ_IMAGE_ABOUT) << id;
    }
}

TEST(BuiltInImages, PicturesDifferFromEachOther)
{
    // Each picture was drawn for its own use; a copied file would show as a wrong picture somewhere.
    std::set<std::string> seen;
    // The encoded bytes are compared, not the decoded pixels. The explicit size keeps zero bytes
    // inside a picture from cutting the string short, and insert reports false for bytes already
    // seen.
    for (int id = 0; id < vqPngImageCount; ++id)
        EXPECT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(vqPngImages[id].data),
                                            vqPngImages[id].size)).second)
            << id;
}

TEST(BuiltInImages, SecondRequestDecodesNothing)
{
    VqResource resource;
    resource.init(vqPngImages, vqPngImageCount);
    const wxImage first = resource.getImage(VQ_IMAGE_RUN);
    // The count goes to 1 with the first request and must stay there, so the second image comes
    // from what the resource kept.
    EXPECT_EQ(resource.decodeCount(), 1);
    const wxImage second = resource.getImage(VQ_IMAGE_RUN);
    EXPECT_EQ(resource.decodeCount(), 1);
    EXPECT_TRUE(first.IsSameAs(second));
    // Equal sizes are required first, because memcmp reads width * height * 3 bytes, one each for
    // red, green and blue, from both buffers.
    ASSERT_EQ(first.GetSize(), second.GetSize());
    EXPECT_EQ(0, memcmp(first.GetData(), second.GetData(), first.GetWidth() * first.GetHeight() * 3));
}

TEST(BuiltInImages, UndecodableEntryGivesAnEmptyImageAndIsTriedAgain)
{
    // The first four bytes match a PNG signature but the rest do not, so decoding has to fail.
    static const unsigned char notPng[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    PNG_TEXT_ENTRY table[] = {{notPng, sizeof notPng}, vqPngImages[VQ_IMAGE_RUN]};
    VqResource resource;
    resource.init(table, 2);
    EXPECT_FALSE(resource.getImage(0).IsOk());
    EXPECT_FALSE(resource.getImage(0).IsOk());
    // Both failed requests are counted, so a failure is not remembered as a result. Entry 1 then
    // decodes normally beside the bad one.
    EXPECT_EQ(resource.decodeCount(), 2);
    EXPECT_TRUE(resource.getImage(1).IsOk());
}

TEST(BuiltInImagesDeathTest, IdOutsideTheTableStopsTheProgram)
{
    // The count is the first index past the end and -1 the last one before the start. The resource
    // is built inside the statement because that runs in the child process.
    for (const int id : {vqPngImageCount, -1}) {
        EXPECT_EXIT(
            {
                VqResource resource;
                resource.init(vqPngImages, vqPngImageCount);
                resource.getImage(id);
            },
            testing::ExitedWithCode(Omrel::assertionExitStatus), "")
            << id;
    }
    // Before init every id is outside.
    EXPECT_EXIT(VqResource().getImage(0), testing::ExitedWithCode(Omrel::assertionExitStatus), "");
}
