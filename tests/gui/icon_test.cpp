// Icons need a display: the frame's icon set and what becomes of a picture that does not decode.
#include "ide/vqresource.h"
#include "support/gui_environment.h"

TEST(BuiltInIcons, LogoIconsHaveTheLogoSizes)
{
    VqResource resource;
    resource.init(vqPngImages, vqPngImageCount);
    for (const auto& [id, size] : {std::pair{VQ_IMAGE_LOGO16A, 16}, std::pair{VQ_IMAGE_LOGO32A, 32},
                                   std::pair{VQ_IMAGE_LOGO256A, 256}}) {
        const wxIcon icon = resource.getIcon(id);
        ASSERT_TRUE(icon.IsOk()) << id;
        EXPECT_EQ(icon.GetWidth(), size) << id;
        EXPECT_EQ(icon.GetHeight(), size) << id;
    }
}

// The toolkit asserts when handed an empty image: an undecodable picture must not reach it.
TEST(BuiltInIcons, UndecodablePictureGivesAnEmptyIconWithoutAToolkitAssertion)
{
    static const unsigned char notPng[] = {1, 2, 3};
    PNG_TEXT_ENTRY table[] = {{notPng, sizeof notPng}};
    VqResource resource;
    resource.init(table, 1);
    int asserts = 0;
    static int* counter = nullptr;
    counter = &asserts;
    const wxAssertHandler_t previous =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++*counter; });
    const wxIcon icon = resource.getIcon(0);
    wxSetAssertHandler(previous);
    EXPECT_FALSE(icon.IsOk());
    EXPECT_EQ(asserts, 0);
}
