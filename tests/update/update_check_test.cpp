// The update check against a local HTTP server, on a console event loop with a receiver of the test's
// own in place of a window.
#include "ide/vqconfig.h"
#include "ide/vqupdate.h"
#include "support/console_app_environment.h"
#include "support/event_loop.h"
#include "support/http_server.h"
#include "support/preferences_file.h"

#include <wx/fileconf.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// GoogleTest takes ownership of the environment. The constant is there so that the registration
// runs during static initialisation, before any test starts.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ConsoleAppEnvironment);

constexpr long receiverId = 4711;

// One event as the receiver saw it. In these tests the kinds are 1 for connecting, 2 for no
// connection or an invalid URL, 3 for up to date, 4 for a new version and 5 for a reply that was
// not understood; info is set for 4 alone.
struct Notification {
    int kind;
    std::string text;
    std::shared_ptr<VqUpdateInfo> info;
};

// Takes every notification, and the record of a new version, out of its event.
class Receiver : public wxEvtHandler {
public:
    Receiver()
    {
        // The event carries the record as a raw pointer. It is cleared in the event before the
        // shared_ptr takes it over, which leaves one owner; a notification without a record gives
        // a null info.
        Bind(VQ_UPDATE_NOTIFY, [this](wxCommandEvent& event) {
            auto* info = static_cast<VqUpdateInfo*>(event.GetClientData());
            event.SetClientData(nullptr);
            got.push_back({event.GetInt(), event.GetString().ToStdString(), std::shared_ptr<VqUpdateInfo>(info)});
        });
    }
    // Judges by the last notification only, and an empty list has not ended. A test that runs
    // several checks must clear the list between them, or the final notification of the previous
    // check would end the next wait at once.
    bool ended() const { return !got.empty() && got.back().kind != VqCheckForUpdate::crProgress; }
    std::vector<Notification> got;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // Active before the check's thread starts: the thread wakes the loop it finds, so one made later
    // would be created while that thread reads it.
    RunningEventLoop loop;

    // Puts the global preferences back to a known state for each test. The old date makes a newly
    // recorded one visible, and 3582 is the build the requests report, below the 3583 and 4001
    // that the replies announce as new.
    void SetUp() override
    {
        // The check knows its receiver only by id. Setting live to false makes the lookup return
        // null, as if the window had been closed in the meantime.
        setUpdateReceiverLookup(
            [this](long id) -> wxEvtHandler* { return id == receiverId && live ? &receiver : nullptr; });
        prefs = Preferences();
        prefs.lastCheckDate = wxS("2001-02-03");
        prefs.ignoreUpToBuildNum = 3582;
    }
    // The thread goes first and the lookup second: the lookup's lambda points into this fixture,
    // so it must neither be needed by a running check nor outlive the test.
    void TearDown() override
    {
        deleteUpdateThread();
        setUpdateReceiverLookup(nullptr);
    }

        // Writes the same old date that SetUp puts in memory, so a test can tell whether a check
        // recorded a new one in either place. The values go in as they are, without escaping.
        static void writeConfig(const std::string& host, const std::string& uid = "0b2d3c4e-aaaa-bbbb-cccc-0123456789ab")
    {
        writePreferencesFile("[Updates]\nHost=" + host + "\nUid=" + uid + "\nLastCheckDate=2001-02-03\n");
    }
    // Reads the file anew instead of the preferences in memory. The fallback text equals no date,
    // so a lost entry fails the comparison.
    static wxString storedLastCheckDate() { return readText(*openConfig(), L"Updates/LastCheckDate", wxS("absent")); }
    static std::string local(unsigned short port) { return "127.0.0.1:" + std::to_string(port); }

    // Starts a check and lets the loop run until its final notification.
    void checkAndWait()
    {
        checkForVanquilUpdate(receiverId);
        ASSERT_TRUE(pumpUntil([this] { return receiver.ended(); }));
    }

    Receiver receiver;
    bool live = true;
};

// Puts the given element into the root element that the check expects, behind a successful HTTP
// status.
std::string reply(const std::string& latest)
{
    return HttpServer::ok("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + latest + "</root>");
}

} // namespace

TEST_F(UpdateCheckTest, RepliesGiveTheirKindAndText)
{
    const std::string today = wxDateTime::Today().Format("%Y-%m-%d").ToStdString();
    struct Case {
        const char* name;
        std::string answer;
        int kind;
        std::string text;
    };
    const std::string unexpected = "Unexpected error while requesting update info.";
    // An up-to-date reply that the padding makes one byte too long.
    const std::string upToDate = "<root><latest_version ver_major=\"3\" ver_minor=\"7\" build_num=\"3582\" url=\"u\"/>";
    // The 7 is the length of the closing root tag. With the 76 characters of upToDate that makes
    // 83, and the blanks fill the rest up to the limit plus one.
    const std::string paddedReply = std::string(VqCheckForUpdate::maxReplyBytes + 1 - upToDate.size() - 7, ' ') +
                                    upToDate + "</root>";
    // The build number decides, not the version: 9.9 with build 3582 is up to date, while 3.8 with
    // build 3583 is new. The reply without a length shows that the limit holds for the bytes read,
    // not just for an announced size. The reply at the limit is the padded one less its first
    // blank, so a single byte separates the two outcomes.
    const Case cases[] = {
        {"same build, higher version", reply("<latest_version ver_major=\"9\" ver_minor=\"9\" build_num=\"3582\" "
                                             "url=\"http://example.invalid/\"/>"),
         3, "Vanquil is up to date."},
        {"newer build", reply("<latest_version ver_major=\"3\" ver_minor=\"8\" build_num=\"3583\" "
                              "url=\"http://example.invalid/get\"><message>Faster &amp; better</message>"
                              "</latest_version>"),
         4, "New Vanquil version 3.8 build 3583 available!"},
        {"no url", reply("<latest_version ver_major=\"3\" ver_minor=\"8\" build_num=\"3583\"/>"), 5, unexpected},
        {"build not an integer", reply("<latest_version ver_major=\"3\" ver_minor=\"8\" build_num=\"35x\" url=\"u\"/>"),
         5, unexpected},
        {"version not an integer", reply("<latest_version ver_major=\"3.1\" ver_minor=\"8\" build_num=\"3583\" "
                                         "url=\"u\"/>"),
         5, unexpected},
        {"no latest_version", reply("<latest ver_major=\"3\" ver_minor=\"8\" build_num=\"3583\" url=\"u\"/>"), 5,
         unexpected},
        {"root named otherwise", HttpServer::ok("<Root><latest_version ver_major=\"3\" ver_minor=\"8\" "
                                                "build_num=\"3583\" url=\"u\"/></Root>"),
         5, unexpected},
        {"not XML", HttpServer::ok("<html><body>Moved</body"), 5, unexpected},
        {"oversized", HttpServer::ok(paddedReply), 5, unexpected},
        {"oversized without a length", "HTTP/1.0 200 OK\r\n\r\n" + paddedReply, 5, unexpected},
        {"a whole reply at the limit", HttpServer::ok(paddedReply.substr(paddedReply.size() -
                                                                          VqCheckForUpdate::maxReplyBytes)),
         3, "Vanquil is up to date."},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 2, "Can't connect to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server(c.answer);
        writeConfig(local(server.port));
        // An understood reply in an earlier case has moved this date to today.
        prefs.lastCheckDate = wxS("2001-02-03");
        receiver.got.clear();
        checkAndWait();
        const std::string address = "http://" + local(server.port) + "/vanquil";
        // Guards front() and back() below, since a failed assertion inside checkAndWait leaves
        // only that helper and not this test.
        ASSERT_GE(receiver.got.size(), 2u);
        EXPECT_EQ(receiver.got.front().kind, 1);
        EXPECT_EQ(receiver.got.front().text, "Connecting to " + address);
        const Notification& last = receiver.got.back();
        EXPECT_EQ(last.kind, c.kind);
        // The address holds the server's port, so the table can give only the start of this text.
        EXPECT_EQ(last.text, c.kind == 2 ? c.text + address : c.text);
        EXPECT_EQ(last.info != nullptr, c.kind == 4);
        // Only a reply that was understood counts as a check. After a failure both the file and
        // the memory keep the old date, so the failure does not put off the next automatic check.
        const bool understood = c.kind == 3 || c.kind == 4;
        EXPECT_EQ(storedLastCheckDate(), understood ? today : "2001-02-03");
        EXPECT_EQ(prefs.lastCheckDate, understood ? today : "2001-02-03");
        ASSERT_EQ(server.requestLines().size(), 1u);
        // The version and build in the query are those of the program under test, so these
        // literals have to move with them.
        EXPECT_EQ(server.requestLines()[0], "GET /vanquil/update_check.php?uid=0b2d3c4e-aaaa-bbbb-cccc-0123456789ab"
                                            "&ver_major=3&ver_minor=7&build_num=3582&bt=r&p=m HTTP/1.0");
        // Ends the check while its server still exists; the next case starts with a new server and
        // no thread.
        deleteUpdateThread();
    }
}

TEST_F(UpdateCheckTest, NewVersionRecordCarriesTheReply)
{
    HttpServer server(reply("<latest_version ver_major=\"4\" ver_minor=\"0\" build_num=\"4001\" "
                            "url=\"https://example.invalid/dl\"><message>Try &lt;it&gt;</message></latest_version>"));
    writeConfig(local(server.port));
    checkAndWait();
    // Sharing the record keeps it alive independently of the receiver's list.
    const std::shared_ptr<VqUpdateInfo> info = receiver.got.back().info;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ver_major, 4);
    EXPECT_EQ(info->ver_minor, 0);
    EXPECT_EQ(info->build_num, 4001);
    EXPECT_EQ(info->url, "https://example.invalid/dl");
    // The entities of the XML text arrive decoded.
    EXPECT_EQ(info->message, "Try <it>");
}

// The message is optional, unlike the url, whose absence makes a reply unusable.
TEST_F(UpdateCheckTest, ReplyWithoutMessageHasAnEmptyOne)
{
    HttpServer server(reply("<latest_version ver_major=\"4\" ver_minor=\"0\" build_num=\"4001\" url=\"u\"/>"));
    writeConfig(local(server.port));
    checkAndWait();
    ASSERT_NE(receiver.got.back().info, nullptr);
    EXPECT_EQ(receiver.got.back().info->message, "");
}

// A hand-edited identifier is sent as a value, never as more of the query.
TEST_F(UpdateCheckTest, QueryValuesAreEncoded)
{
    HttpServer server(reply("<latest_version ver_major=\"3\" ver_minor=\"7\" build_num=\"3582\" url=\"u\"/>"));
    // Sent raw, the & would start a second build_num and the # would cut the query off. Encoded,
    // they become %26 and %23, the equals sign %3D and the blank %20.
    writeConfig(local(server.port), "a&build_num=9 #x");
    checkAndWait();
    ASSERT_EQ(server.requestLines().size(), 1u);
    EXPECT_EQ(server.requestLines()[0], "GET /vanquil/update_check.php?uid=a%26build_num%3D9%20%23x"
                                        "&ver_major=3&ver_minor=7&build_num=3582&bt=r&p=m HTTP/1.0");
}

TEST_F(UpdateCheckTest, ClosedPortCannotConnect)
{
    // A server that lives only for this block supplies a port on which nothing listens once it is
    // gone.
    unsigned short port = 0;
    {
        HttpServer gone("unused");
        port = gone.port;
    }
    writeConfig(local(port));
    checkAndWait();
    EXPECT_EQ(receiver.got.back().kind, 2);
    EXPECT_EQ(receiver.got.back().text, "Can't connect to http://" + local(port) + "/vanquil");
    EXPECT_EQ(storedLastCheckDate(), "2001-02-03");
}

// No host configured, or one the address parser refuses: the button's check ends at once, unsent.
TEST_F(UpdateCheckTest, UnusableHostIsAnInvalidUrl)
{
    // The port 70000 is numeric but above 65535, the highest there is.
    for (const std::string host : {"", "127.0.0.1:notaport", "127.0.0.1:70000", "a b"}) {
        SCOPED_TRACE(host);
        writeConfig(host);
        receiver.got.clear();
        checkAndWait();
        // One notification alone means that no "Connecting to" came before the refusal.
        ASSERT_EQ(receiver.got.size(), 1u);
        EXPECT_EQ(receiver.got[0].kind, 2);
        EXPECT_EQ(receiver.got[0].text, "Invalid URL http://" + host + "/vanquil");
    }
}

TEST_F(UpdateCheckTest, AutomaticCheckWithoutHostSendsNothing)
{
    HttpServer server(reply("<latest_version ver_major=\"3\" ver_minor=\"8\" build_num=\"3583\" url=\"u\"/>"));
    writeConfig("");
    prefs.autoCheckEnable = true;
    // An empty date counts as never checked, so the check is due and only the missing host can
    // hold it back.
    prefs.lastCheckDate.clear();
    autoCheckForVanquilUpdate(receiverId);
    // Nothing is expected here, so the wait has to run its full 300 ms.
    EXPECT_FALSE(pumpUntil([this] { return !receiver.got.empty(); }, std::chrono::milliseconds(300)));
    EXPECT_EQ(server.connections(), 0u);

    writeConfig(local(server.port));
    // The same call with a host does report the new build, which shows that the silence above came
    // from the host and not from the other settings.
    autoCheckForVanquilUpdate(receiverId);
    ASSERT_TRUE(pumpUntil([this] { return receiver.ended(); }));
    EXPECT_EQ(receiver.got.back().kind, 4);
}

TEST(UpdateCheckDue, ByEnableDateAndInterval)
{
    const wxDateTime now(15, wxDateTime::Dec, 2026, 10, 30);
    struct Case {
        const char* name;
        bool enabled;
        const char* last;
        int interval;
        bool due;
    };
    // With now on 15 December and an interval of 7 days, a check on the 8th is due again and one
    // on the 9th is not until the 16th. A date that cannot be read in full is treated like no
    // date, so a damaged entry leads to a check instead of blocking it.
    const Case cases[] = {
        {"disabled", false, "", 7, false},
        {"never checked", true, "", 7, true},
        {"unreadable date", true, "15.12.2026", 7, true},
        {"date with trailing text", true, "2026-12-14x", 7, true},
        {"interval 0, checked today", true, "2026-12-15", 0, true},
        {"checked the interval ago", true, "2026-12-08", 7, true},
        {"checked yesterday, interval 7", true, "2026-12-14", 7, false},
        {"checked a day short of the interval", true, "2026-12-09", 7, false},
    };
    for (const Case& c : cases) {
        Preferences p;
        p.autoCheckEnable = c.enabled;
        p.lastCheckDate = c.last;
        p.autoCheckInterval = c.interval;
        EXPECT_EQ(isUpdateCheckDue(p, now), c.due) << c.name;
    }
}

// The server holds the connection without answering: the stop comes long before the worker's idle
// wait of a minute would end, joins the worker, and nothing the worker did afterwards reaches the
// receiver.
TEST_F(UpdateCheckTest, DeleteWhileTheServerHoldsTheConnection)
{
    HttpServer server("");
    writeConfig(local(server.port));
    checkForVanquilUpdate(receiverId);
    // Waits for both the first notification and the connection, so that the stop meets a worker
    // that has already reached the server.
    ASSERT_TRUE(pumpUntil([this, &server] { return !receiver.got.empty() && server.connections() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    deleteUpdateThread();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    const size_t before = receiver.got.size();
    // The condition is never true, so the loop runs for the whole 300 ms and would deliver
    // anything still queued.
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(receiver.got.size(), before);
    EXPECT_EQ(receiver.got.back().kind, 1);
}

// The receiver is gone before the answer: nothing is delivered, yet the understood reply is recorded.
TEST_F(UpdateCheckTest, ReceiverGoneDropsTheNotificationButKeepsTheDate)
{
    HttpServer server(reply("<latest_version ver_major=\"3\" ver_minor=\"8\" build_num=\"3583\" url=\"u\"/>"));
    writeConfig(local(server.port));
    live = false;
    checkForVanquilUpdate(receiverId);
    const std::string today = wxDateTime::Today().Format("%Y-%m-%d").ToStdString();
    // checkAndWait would never end here, as it waits for the receiver; the recorded date is the
    // only sign that the reply was handled.
    ASSERT_TRUE(pumpUntil([&today] { return prefs.lastCheckDate == today; }));
    EXPECT_EQ(storedLastCheckDate(), today);
    EXPECT_TRUE(receiver.got.empty());
}

// A second check ends the first one, whose later notifications no longer arrive.
TEST_F(UpdateCheckTest, NewCheckReplacesTheRunningOne)
{
    HttpServer holding("");
    writeConfig(local(holding.port));
    checkForVanquilUpdate(receiverId);
    ASSERT_TRUE(pumpUntil([&holding] { return holding.connections() == 1; }));
    // Both servers are open at the same time, so their ports differ and a port in a text tells
    // which check sent it.
    HttpServer answering(reply("<latest_version ver_major=\"3\" ver_minor=\"7\" build_num=\"3582\" url=\"u\"/>"));
    writeConfig(local(answering.port));
    // The first check's "Connecting to" rightly names the holding port, so it is dropped before
    // the search below. The second check then starts without deleteUpdateThread, as replacing the
    // first is what is tested.
    receiver.got.clear();
    checkAndWait();
    EXPECT_EQ(receiver.got.back().kind, 3);
    for (const Notification& n : receiver.got)
        EXPECT_EQ(n.text.find(std::to_string(holding.port)), std::string::npos) << n.text;
}
