// The Messages page under a fast writer, run by hand under Xvfb (xvfb-run -a build/bin/bench_messageview):
// 100,000 messages added in the batches the queue hands over, then a full redraw as a filter
// change makes, then scrolling to the top and the bottom. Prints the mean time of each.
#include "gui_bench.h"
#include "ide/vqmessageview.h"

#include <wx/frame.h>

#include <cstdio>

namespace {

const int messageCount = 100000;
const int batchSize = 100;

} // namespace

int main(int argc, char** argv)
{
    if (!guibench::start(argc, argv))
        return 1;
    {
        VqUserMessageList list;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 600));
        auto* view = new VqMessageView(frame, &list);
        frame->Show();
        wxTheApp->Yield();
        VqMessageViewTextCtrl* text = view->messageText;

        const Omrel::DateTime::GDateTime time(2026, 1, 1, 12, 0, 0, 0);
        double adding = 0;
        for (int first = 0; first < messageCount; first += batchSize) {
            for (int i = first; i < first + batchSize; ++i)
                list.add(new VqUserMessage(i % 7 == 0 ? umtError : umtTrace, wxString::Format("message %d", i), time,
                                           "/project/scripts/writer.vqs", i % 300));
            adding += guibench::millisecondsOf([&] { text->drawNew(); });
        }
        std::printf("add: %.3f ms per batch of %d (%d batches)\n", adding / (messageCount / batchSize), batchSize,
                    messageCount / batchSize);

        std::printf("refresh: %.1f ms for %d messages\n", guibench::millisecondsOf([&] {
                        VqMessageViewTextCtrl::setFilter("All");
                        text->refresh();
                    }),
                    messageCount);

        const int scrolls = 10;
        const double scrolling = guibench::millisecondsOf([&] {
            for (int i = 0; i < scrolls; ++i) {
                text->ShowPosition(0);
                text->Update();
                text->ShowPosition(text->GetLastPosition());
                text->Update();
            }
        });
        std::printf("scroll: %.2f ms per scroll to the top or bottom\n", scrolling / (2 * scrolls));

        frame->Destroy();
        wxTheApp->Yield();
        for (const VqUserMessage* message : list)
            delete message;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
