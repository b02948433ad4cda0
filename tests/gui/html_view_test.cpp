// The web view comes from a module loaded at run time: a module that cannot be loaded leaves the page
// saying why in one line, logs nothing for the user, and leaves every operation of the view harmless.
#include "ide/htmlview.h"
#include "support/gui_environment.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <dlfcn.h>

using ::testing::HasSubstr;

namespace {

// The file of a library this process has loaded already: a second open of it finds the same one.
std::filesystem::path loadedLibrary()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&wxGetProcessId), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

struct BrokenModule {
    const char* name;
    std::function<void(const std::filesystem::path& module)> install;  // what stands where the module belongs
    const char* why;                                                     // what the load error says
};

} // namespace

TEST(HtmlView, AModuleThatCannotBeLoadedLeavesItsErrorInPlaceOfThePage)
{
    const std::vector<BrokenModule> cases = {
        {"missing", [](const std::filesystem::path&) {}, "No such file"},
        {"not a library", [](const std::filesystem::path& module) {
             std::ofstream(module) << std::string(4096, 'x');
         }, "invalid ELF header"},
        {"a library without the entry point", [](const std::filesystem::path& module) {
             std::filesystem::create_symlink(loadedLibrary(), module);
         }, VQ_WEBVIEW_FACTORY},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Page"), wxPoint(0, 0), wxSize(900, 300));
    frame->Show();
    for (const BrokenModule& broken : cases) {
        SCOPED_TRACE(broken.name);
        const TempDir dir;
        const std::filesystem::path module = dir / VQ_WEBVIEW_MODULE;
        broken.install(module);

        wxLogBuffer logged;
        wxLog* const previous = wxLog::SetActiveTarget(&logged);
        const WebViewModule loaded = loadWebViewModule(dir.path.string());
        wxLog::SetActiveTarget(previous);
        EXPECT_EQ(logged.GetBuffer(), wxString());
        EXPECT_EQ(loaded.create, nullptr);
        EXPECT_THAT(loaded.error.ToStdString(), HasSubstr(module.string()));
        EXPECT_THAT(loaded.error.ToStdString(), HasSubstr(broken.why));
        EXPECT_EQ(loaded.error.Find('\n'), wxNOT_FOUND);
        {
            const wxLogNull quiet;
            EXPECT_THAT(loadWebViewModule(dir.path.string()).error.ToStdString(), HasSubstr(broken.why))
                << "under a caller's wxLogNull";
        }

        auto* view = new HtmlView(frame, loaded);
        frame->SendSizeEvent();
        EXPECT_EQ(view->webView, nullptr);
        ASSERT_NE(view->errorText, nullptr);
        EXPECT_EQ(view->errorText->GetLabel(), wxS("The page cannot be shown: ") + loaded.error);
        const std::string page = "<html><body>results</body></html>";
        view->setHtml(std::make_unique<wxMemoryInputStream>(page.data(), page.size()),
                      wxS("file://") + wxString(dir.path.string()) + wxS("/"));
        view->LoadURL(wxS("file:///nowhere.html"));
        if (broken.why == std::string("No such file"))
            saveScreenshot(frame, "html_view_without_module");
        view->Destroy();
        runPendingEvents();
    }
    frame->Destroy();
    runPendingEvents();
}
