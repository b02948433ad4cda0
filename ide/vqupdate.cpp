/*
 * Runs an update check on a joinable worker and brings its outcome back to the main thread.
 * checkForVanquilUpdate joins any earlier worker, builds the request address and starts a new one;
 * doEntry then fetches the reply, parses the XML and compares build numbers. Every outcome passes
 * through sendNotification, which queues a call to deliver on a handler that outlives the worker.
 * Serial numbers tie the two sides together: deliver passes on only what comes from the worker
 * whose serial is live. A receiver lookup must be installed first, or notifications are dropped.
 */
#include "ide/vqupdate.h"

#include "ide/vqconfig.h"
#include "ide/vqupdatehttp.h"
#include "omrellib/_debug.h"
#include "vqversion.h"
#include "vqxmlutil.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/uri.h>
#include <wx/xml/xml.h>

#include <climits>
#include <memory>

DBG_UNIT_REGISTER()

wxDEFINE_EVENT(VQ_UPDATE_NOTIFY, wxCommandEvent);

namespace {

// Owned here. It stays set after the worker has ended by itself, until deleteUpdateThread joins
// and frees it.
VqCheckForUpdate* updateThread = nullptr;
// Main thread only: the worker whose notifications are still delivered, 0 for none.
uint64_t liveSerial = 0;
// Incremented before use, so the first worker gets 1 and 0 stays free to mean none.
uint64_t lastSerial = 0;
UpdateReceiverLookup receiverLookup;

// Receives the workers' notifications on the main thread.
wxEvtHandler& relay()
{
    // Queued calls hang on this handler rather than on the thread object, so deleting the worker
    // leaves them valid.
    static wxEvtHandler handler;
    return handler;
}

void deliver(uint64_t serial, long windowId, int kind, const wxString& text, std::unique_ptr<VqUpdateInfo> info)
{
    // Only a conclusive answer counts as a check: after an error the old date stays and the
    // automatic check remains due. This comes before the serial test, so an answer from a worker
    // stopped meanwhile is still recorded.
    if (kind == VqCheckForUpdate::crUpToDate || kind == VqCheckForUpdate::crNewVersion) {
        prefs.lastCheckDate = wxDateTime::Today().Format(wxS("%Y-%m-%d"));
        saveUpdateOptions(prefs);
    }
    if (serial != liveSerial || !receiverLookup)
        return;
    // The window may have closed since the check began, so it is looked up by id at delivery. On
    // the early returns info frees the record.
    wxEvtHandler* receiver = receiverLookup(windowId);
    if (!receiver)
        return;
    wxCommandEvent event(VQ_UPDATE_NOTIFY, 1);
    event.SetString(text);
    event.SetInt(kind);
    // Lent, not given: info still owns the record while the handler runs, and frees it afterwards
    // unless the handler cleared the client data. It is null for the kinds without a record.
    event.SetClientData(info.get());
    receiver->ProcessEvent(event);
    // A receiver that took the record out of the event owns it now.
    if (!event.GetClientData())
        info.release();
}

// Unreserved characters stay, every other byte of the UTF-8 form is %XX.
wxString urlEncode(const wxString& value)
{
    wxString out;
    const wxScopedCharBuffer utf8 = value.utf8_str();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        // The range test comes first because isalnum depends on the locale above ASCII. A space
        // becomes %20, and a two-byte character such as é becomes %C3%A9.
        if (c < 0x80 && (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'))
            out += static_cast<char>(c);
        else
            out += wxString::Format(wxS("%%%02X"), c);
    }
    return out;
}

bool toInt32(const wxString& text, int32_t& value)
{
    long number = 0;
    // ToLong refuses trailing text such as "12x". The range test matters where long has 64 bits;
    // on failure value is left untouched.
    if (!text.ToLong(&number) || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// The host and port of an http address that the parser took whole; false when it cannot be used.
bool splitUrl(const wxString& url, std::string& host, unsigned short& port, std::string& pathAndQuery)
{
    wxURI uri;
    // The scheme must be exactly "http", so https is refused. Rebuilding the address and comparing
    // it catches input that the parser altered or left out.
    if (!uri.Create(url) || uri.GetScheme() != wxS("http") || !uri.HasServer() || uri.GetServer().empty() ||
        uri.BuildURI() != url)
        return false;
    port = 80;
    if (uri.HasPort()) {
        unsigned long number = 0;
        // Ports 0 and 65536 are both refused. The outputs mean something only when the function
        // returns true, as port is written by then.
        if (!uri.GetPort().ToULong(&number) || number == 0 || number > 65535)
            return false;
        port = static_cast<unsigned short>(number);
    }
    host = uri.GetServer().ToStdString();
    // An IPv6 address goes to the resolver without its brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    pathAndQuery = (uri.GetPath().empty() ? wxString(wxS("/")) : uri.GetPath()).ToStdString();
    if (uri.HasQuery())
        pathAndQuery += "?" + uri.GetQuery().ToStdString();
    return true;
}

} // namespace

// The serial is taken on the creating thread, so it can be made live before the worker runs. Being
// joinable, the object does not delete itself.
VqCheckForUpdate::VqCheckForUpdate(long windowId, wxString url)
    : wxThread(wxTHREAD_JOINABLE), windowId(windowId), url(std::move(url)), serial(++lastSerial)
{
}

wxThread::ExitCode VqCheckForUpdate::Entry()
{
    return reinterpret_cast<ExitCode>(static_cast<intptr_t>(doEntry()));
}

int VqCheckForUpdate::doEntry()
{
    DBG_TRACE(L"UPD: Update checker thread started.");
    // Cuts the script name and the query off the address, so the uid in the query does not appear
    // in the progress and error texts.
    const wxString server = url.BeforeLast('/');
    std::string host, pathAndQuery;
    unsigned short port = 0;
    if (!splitUrl(url, host, port, pathAndQuery)) {
        sendNotification(crError, wxS("Invalid URL ") + server, nullptr);
        return 0;
    }
    sendNotification(crProgress, wxS("Connecting to ") + server, nullptr);
    std::string body;
    // The lambda lets the fetch give up early, on either requestStop's flag or wxThread's own
    // request to end.
    const HttpGetResult got =
        httpGet(host, port, pathAndQuery, maxReplyBytes, [this] { return stopRequested || TestDestroy(); }, body);
    if (got == HttpGetResult::stopped)
        return 0;
    if (got == HttpGetResult::noConnection) {
        sendNotification(crError, wxS("Can't connect to ") + server, nullptr);
        return 0;
    }
    DBG_TRACE(L"InputStream getted");
    // A stop that arrives once the fetch has finished is caught here, before the reply is parsed.
    if (stopRequested || TestDestroy())
        return 0;
    sendNotification(crProgress, wxS("Requesting update info"), nullptr);
    DBG_TRACE(L"Creating XML document");
    auto info = std::make_unique<VqUpdateInfo>();
    // The reply is parsed only after a fetch that ended ok; any other remaining result is reported
    // in the same way as an unreadable reply.
    if (got != HttpGetResult::ok || !readUpdateReply(body, info.get())) {
        sendNotification(crUnexpected, wxS("Unexpected error while requesting update info."), nullptr);
        return 0;
    }
    // The build number alone decides; major and minor serve only the text. An equal build counts
    // as up to date.
    if (info->build_num > VQ_BUILD_NUMBER) {
        const wxString text = wxString::Format(wxS("New Vanquil version %d.%d build %d available!"), info->ver_major,
                                               info->ver_minor, info->build_num);
        sendNotification(crNewVersion, text, info.release());
    } else {
        sendNotification(crUpToDate, wxS("Vanquil is up to date."), nullptr);
    }
    return 0;
}

bool VqCheckForUpdate::readUpdateReply(const std::string& body, VqUpdateInfo* info)
{
    // A reply that is not XML is this check's failure, not a message for the user's log.
    wxLogNull quiet;
    // The stream reads body in place without copying, so body must outlive the load.
    wxMemoryInputStream stream(body.data(), body.size());
    wxXmlDocument document;
    // A failed load passes null, which processUpdateInfo turns into false. The nodes belong to
    // document, so info receives copies of their text.
    return processUpdateInfo(document.Load(stream, wxS("UTF-8")) ? document.GetRoot() : nullptr, info);
}

bool VqCheckForUpdate::processUpdateInfo(wxXmlNode* root, VqUpdateInfo* info)
{
    DBG_TRACE(L"VqCheckForUpdate::processUpdateInfo start");
    if (!root || root->GetType() != wxXML_ELEMENT_NODE || root->GetName() != wxS("root"))
        return false;
    wxXmlNode* latest = findChild(root, wxS("latest_version"));
    if (!latest)
        return false;
    wxString major, minor, build, address;
    // All four attributes are required, while the message element further down is optional.
    if (!latest->GetAttribute(wxS("ver_major"), &major) || !latest->GetAttribute(wxS("ver_minor"), &minor) ||
        !latest->GetAttribute(wxS("build_num"), &build) || !latest->GetAttribute(wxS("url"), &address))
        return false;
    // A number that does not parse rejects the whole reply. Fields set before it keep their
    // values, so info is usable only on true.
    if (!toInt32(build, info->build_num) || !toInt32(major, info->ver_major) || !toInt32(minor, info->ver_minor))
        return false;
    info->url = address;
    if (wxXmlNode* message = findChild(latest, wxS("message")))
        info->message = message->GetNodeContent();
    return true;
}

void VqCheckForUpdate::sendNotification(CheckResult kind, wxString text, VqUpdateInfo* info)
{
    DBG_TRACE(L"UPD: %s", text.wc_str());
    // Shared, so that a notification the program ends before delivering still frees its record.
    auto record = std::make_shared<std::unique_ptr<VqUpdateInfo>>(info);
    // Everything is captured by value because the worker may be deleted before the call runs.
    // Rebuilding the text from its characters gives the main thread a string that shares no buffer
    // with the worker's.
    relay().CallAfter([serial = serial, windowId = windowId, kind, text = wxString(text.wc_str()), record] {
        deliver(serial, windowId, kind, text, std::move(*record));
    });
}

void VqCheckForUpdate::requestStop()
{
    // Only sets an atomic flag and returns; the caller still has to join the thread.
    stopRequested = true;
}

wxString updateRequestUrl(const wxString& host, const wxString& uid)
{
    // Only uid is encoded: host may carry a port, whose colon must stay as it is.
    return wxString::Format(wxS("http://%s/vanquil/update_check.php?uid=%s&ver_major=%d&ver_minor=%d&build_num=%d"
                                "&bt=r&p=m"),
                            host, urlEncode(uid), VQ_VERSION_MAJOR, VQ_VERSION_MINOR, VQ_BUILD_NUMBER);
}

bool isUpdateCheckDue(const Preferences& p, const wxDateTime& now)
{
    if (!p.autoCheckEnable)
        return false;
    if (p.lastCheckDate.empty())
        return true;
    wxDateTime last;
    wxString::const_iterator end;
    // A stored date that cannot be read, or has text after it, makes the check due rather than
    // blocking it for good. The fixed default date fills in what the format does not supply.
    if (!last.ParseFormat(p.lastCheckDate, wxS("%Y-%m-%d"), wxDateTime(1, wxDateTime::Jan, 2000), &end) ||
        end != p.lastCheckDate.end())
        return true;
    // Counts whole days from midnight: with the last check on the 1st and an interval of 7, the
    // check is due from 00:00 on the 8th.
    return !(now < last.ResetTime() + wxDateSpan::Days(p.autoCheckInterval));
}

void checkForVanquilUpdate(long windowId)
{
    DBG_TRACE(L"UPD: Checking for updates.");
    // Joins the previous worker first, so at most one exists and updateThread can be overwritten.
    deleteUpdateThread();
    wxString uid;
    getUid(uid);
    const wxString url = updateRequestUrl(readUpdateHost(), uid);
    DBG_TRACE(L"Starting update checker thread.");
    auto worker = std::make_unique<VqCheckForUpdate>(windowId, url);
    // If the thread cannot be created, the unique_ptr frees the object and no serial becomes live.
    if (worker->Create() != wxTHREAD_NO_ERROR)
        return;
    liveSerial = worker->getSerial();
    updateThread = worker.release();
    updateThread->Run();
}

void autoCheckForVanquilUpdate(long windowId)
{
    // Without a configured service nothing is sent.
    if (isUpdateCheckDue(prefs, wxDateTime::Now()) && !readUpdateHost().empty())
        checkForVanquilUpdate(windowId);
}

void deleteUpdateThread()
{
    // Makes a nested call return at once instead of joining and deleting the same thread twice.
    static bool lock = false;
    if (!updateThread || lock)
        return;
    lock = true;
    DBG_TRACE(L"UPD: Deleting update thread.");
    // No worker has serial 0, so notifications already queued fail the test in deliver.
    liveSerial = 0;
    if (updateThread->IsRunning())
        DBG_TRACE(L"UPD: Killing update thread.");
    // The worker sees the request within one wait slice; Wait joins it, ended or not.
    updateThread->requestStop();
    // Blocks without dispatching events, so nothing is delivered meanwhile. The delete must follow
    // the join, because the worker uses its members until it ends.
    updateThread->Wait(wxTHREAD_WAIT_BLOCK);
    delete updateThread;
    updateThread = nullptr;
    DBG_TRACE(L"UPD: Update thread deleted.");
    lock = false;
}

void setUpdateReceiverLookup(UpdateReceiverLookup lookup)
{
    // deliver reads this on the main thread without a lock, so it must be set there too.
    receiverLookup = std::move(lookup);
}
