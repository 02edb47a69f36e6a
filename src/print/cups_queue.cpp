/*
 * Finds the CUPS queue to print on and sends it documents, each as a job that is watched until it
 * ends or stops getting on. find() picks the destination and fetches its details, which print()
 * and defaultPaper() need; print() creates the job, sends the document and leaves the rest to
 * follow(), which polls job and printer. Outcomes are told in words: an empty string means that
 * the job completed, any other text is the problem. The calls share libcups's default connection
 * and its last error, so lastError() tells of the latest call alone.
 */
#include "print/cups_queue.hpp"

#include <cups/cups.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace talverine::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a job may stand without any change (of its state, its reasons
// or what the printer says) before the program stops waiting for it.
constexpr auto kPatience = std::chrono::minutes(2);
constexpr std::size_t kWriteSize = 64 * 1024;

struct DestinationRelease {
    // libcups hands out a single destination as an array of one, so it is freed as such.
    void operator()(cups_dest_t* destination) const { cupsFreeDests(1, destination); }
};
struct InfoRelease {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct HttpRelease {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppRelease {
    void operator()(ipp_t* message) const { ippDelete(message); }
};
using IppMessage = std::unique_ptr<ipp_t, IppRelease>;

// What libcups says went wrong last, without its closing full stop.
std::string lastError() {
    // The text may be missing or empty; the name of the last IPP status then stands in for it.
    const char* said = cupsLastErrorString();
    std::string text = said != nullptr && *said != '\0' ? said : ippErrorString(cupsLastError());
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// libcups tells a destination it cannot find the same way whether a
// scheduler said so or none answered: this asks whether one answers.
bool schedulerAnswers() {
    // Limits the wait for a connection to five seconds. The connection is the function's own and
    // is closed on return, apart from the default one.
    constexpr int kMilliseconds = 5000;
    const std::unique_ptr<http_t, HttpRelease> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kMilliseconds, nullptr));
    return http != nullptr;
}

// An unset variable and an empty one give the same result, so an empty LPDEST lets PRINTER decide.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// An inch has 2540 hundredths of a millimetre: 21000 of them are about 8.27 inches, then
// multiplied by the points of an inch.
double points(int hundredthsOfMillimetre) { return hundredthsOfMillimetre / 2540.0 * kPointsPerInch; }

// What a job and its printer are doing; any change is progress.
struct JobState {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string reasons;  // keywords separated by commas
    std::string message;  // what the printer last said
    bool printerStopped = false;

    // Compares whole keywords, not parts of them: in "a,bc" it finds "a" and "bc" but not "b". The
    // last keyword has no comma after it, and the search ends there.
    bool has(std::string_view reason) const {
        std::string_view rest = reasons;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            if (rest.substr(0, comma) == reason) return true;
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        return false;
    }
    // Compares every member, the message included; follow() takes any difference as progress, so a
    // member added here also restarts its patience.
    bool operator==(const JobState&) const = default;
};

std::string said(const JobState& job) { return job.message.empty() ? "" : " (" + job.message + ")"; }

// Asks the scheduler for some attributes of a printer, or of one of its
// jobs; nothing when it did not answer them.
template <std::size_t N>
IppMessage ask(ipp_op_t operation, const char* printerUri, int job, const char* const (&wanted)[N]) {
    IppMessage request(ippNewRequest(operation));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
    // A job of 0 means that the question is about the printer itself.
    if (job > 0) ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(N),
                  nullptr, wanted);
    // cupsDoRequest takes the request and frees it.
    IppMessage response(cupsDoRequest(CUPS_HTTP_DEFAULT, request.release(), "/"));
    // Statuses up to this one are forms of success. An answer with a higher one is dropped, so
    // callers need to test only for null.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) response.reset();
    return response;
}

// Attributes that are missing from the answers leave the defaults: a pending job, no reasons, no
// message and a printer that is not stopped.
JobState jobState(ipp_t* job, ipp_t* printer) {
    JobState now;
    if (ipp_attribute_t* state = ippFindAttribute(job, "job-state", IPP_TAG_ENUM))
        now.state = static_cast<ipp_jstate_t>(ippGetInteger(state, 0));
    if (ipp_attribute_t* reasons = ippFindAttribute(job, "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(reasons); ++i) {
            if (i > 0) now.reasons += ',';
            now.reasons += ippGetString(reasons, i, nullptr);
        }
    }
    if (ipp_attribute_t* message = ippFindAttribute(job, "job-printer-state-message", IPP_TAG_TEXT))
        now.message = ippGetString(message, 0, nullptr);
    if (ipp_attribute_t* state = ippFindAttribute(printer, "printer-state", IPP_TAG_ENUM))
        now.printerStopped = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    // The message kept with the job comes first; the printer's own only fills the gap when the job
    // has none.
    if (ipp_attribute_t* message = ippFindAttribute(printer, "printer-state-message", IPP_TAG_TEXT);
        message != nullptr && now.message.empty())
        now.message = ippGetString(message, 0, nullptr);
    return now;
}

void pause(std::chrono::milliseconds time) {
    // nanosleep wants less than a second in its nanoseconds, so whole seconds are split off: 1500
    // ms become 1 s and 500,000,000 ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
    const timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(time - seconds).count())};
    // A signal cuts the pause short; the caller then asks whether to stop.
    ::nanosleep(&wait, nullptr);
}

}  // namespace

struct CupsQueue::State {
    std::unique_ptr<cups_dest_t, DestinationRelease> destination;
    // May be null when the printer could not be asked; defaultPaper() then gives nothing and
    // print() refuses before it creates a job.
    std::unique_ptr<cups_dinfo_t, InfoRelease> info;
};

CupsQueue::Found CupsQueue::find() {
    // As lp chooses: LPDEST, else PRINTER unless it is the old "lp", else
    // the default of lpoptions or of the scheduler. NAME/INSTANCE names an
    // instance of a queue.
    std::string wanted = environmentValue("LPDEST");
    if (wanted.empty()) wanted = environmentValue("PRINTER");
    if (wanted == "lp") wanted.clear();
    std::string instance;
    // "office/draft" becomes the queue "office" and the instance "draft"; a name without a slash
    // leaves the instance empty.
    if (const auto slash = wanted.find('/'); slash != std::string::npos) {
        instance = wanted.substr(slash + 1);
        wanted.erase(slash);
    }
    auto state = std::make_unique<State>();
    // A null name asks libcups for the default destination.
    state->destination.reset(cupsGetNamedDest(CUPS_HTTP_DEFAULT, wanted.empty() ? nullptr : wanted.c_str(),
                                              instance.empty() ? nullptr : instance.c_str()));
    Found found;
    if (!state->destination) {
        // Asked only after a failed search. The answer lets the caller tell a missing queue from a
        // missing scheduler, for which CupsPrinter uses its fallback.
        found.schedulerAnswered = schedulerAnswers();
        found.problem = wanted.empty() ? "CUPS has no default printer (lpoptions -d QUEUE chooses one)"
                                       : "CUPS has no printer " + wanted;
        return found;
    }
    found.schedulerAnswered = true;
    state->info.reset(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, state->destination.get()));
    found.queue.reset(new CupsQueue(std::move(state)));
    return found;
}

CupsQueue::CupsQueue(std::unique_ptr<State> state) : state_(std::move(state)) {
    const cups_dest_t* destination = state_->destination.get();
    // The name used in messages, with the instance when there is one. Requests to the scheduler
    // use the destination's own name instead.
    name_ = destination->name;
    if (destination->instance != nullptr) {
        name_ += '/';
        name_ += destination->instance;
    }
    const char* model = cupsGetOption("printer-make-and-model", destination->num_options, destination->options);
    // A queue without a model, or with the model CUPS gives raw queues, has no driver to convert a
    // document. CupsPrinter sends such a queue the bytes unchanged and others a PDF.
    raw_ = model == nullptr || *model == '\0' || std::strcmp(model, "Local Raw Printer") == 0;
}

CupsQueue::~CupsQueue() = default;

std::optional<Paper> CupsQueue::defaultPaper() const {
    if (!state_->info) return std::nullopt;
    cups_size_t size{};
    if (!cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, state_->destination.get(), state_->info.get(),
                                 CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
        size.width <= 0 || size.length <= 0)
        return std::nullopt;
    // libcups gives hundredths of a millimetre. The values are matched to Paper's members by
    // position, so their order must follow that of the struct.
    return Paper{size.media,        points(size.width), points(size.length), points(size.left),
                 points(size.right), points(size.top),   points(size.bottom)};
}

std::string CupsQueue::print(std::string_view format, std::string_view document, const std::function<bool()>& stop) {
    http_t* http = CUPS_HTTP_DEFAULT;
    cups_dest_t* destination = state_->destination.get();
    cups_dinfo_t* info = state_->info.get();
    if (info == nullptr) return "cannot ask the printer " + name_ + " what it takes: " + lastError();
    int job = 0;
    if (cupsCreateDestJob(http, destination, info, &job, "talverine", 0, nullptr) > IPP_STATUS_OK_CONFLICTING)
        return "the printer " + name_ + " refused the job: " + lastError();
    const std::string type(format);
    // The 1 at the end marks this as the job's last document, so the scheduler does not wait for
    // more.
    bool sent = cupsStartDestDocument(http, destination, info, job, "talverine", type.c_str(), 0, nullptr, 1) ==
                HTTP_STATUS_CONTINUE;
    // Stops at the first piece that is refused. A document of 150,000 bytes goes out as pieces of
    // 65,536, 65,536 and 18,928.
    for (std::size_t done = 0; sent && done < document.size(); done += kWriteSize) {
        const std::size_t size = std::min(kWriteSize, document.size() - done);
        sent = cupsWriteRequestData(http, document.data() + done, size) == HTTP_STATUS_CONTINUE;
    }
    // The document is finished also after a failed write, so the
    // connection is ready for the cancel.
    const bool finished = cupsFinishDestDocument(http, destination, info) <= IPP_STATUS_OK_CONFLICTING;
    if (!sent || !finished) {
        // Put together before the cancel, whose own result would replace libcups's last error.
        const std::string problem = "the printer " + name_ + " did not take the job: " + lastError();
        cupsCancelDestJob(http, destination, job);
        return problem;
    }
    return follow(job, stop);
}

std::string CupsQueue::follow(int job, const std::function<bool()>& stop) {
    const cups_dest_t* destination = state_->destination.get();
    const char* uri = cupsGetOption("printer-uri-supported", destination->num_options, destination->options);
    std::array<char, HTTP_MAX_URI> assembled{};
    // Without an address from the destination, one is built for the local scheduler. It uses the
    // queue's name without the instance, which the scheduler does not know.
    if (uri == nullptr) {
        httpAssembleURIf(HTTP_URI_CODING_ALL, assembled.data(), assembled.size(), "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", destination->name);
        uri = assembled.data();
    }
    const std::string title = "job " + name_ + "-" + std::to_string(job);

    JobState last;
    auto changed = Clock::now();
    auto interval = std::chrono::milliseconds(50);
    for (bool first = true;; first = false) {
        static const char* const kJob[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
        static const char* const kPrinter[] = {"printer-state", "printer-state-message"};
        const IppMessage jobAnswer = ask(IPP_OP_GET_JOB_ATTRIBUTES, uri, job, kJob);
        const IppMessage printerAnswer = ask(IPP_OP_GET_PRINTER_ATTRIBUTES, uri, 0, kPrinter);
        if (!jobAnswer || !printerAnswer) return "cannot follow " + title + ": " + lastError();
        const JobState now = jobState(jobAnswer.get(), printerAnswer.get());

        // Held and stopped jobs have not ended, but they may stay so until somebody acts; the wait
        // is over and the job stays in the queue. Pending and processing jobs go on below.
        switch (now.state) {
            case IPP_JSTATE_COMPLETED:
                // The state says completed here too; only the reasons show that something went
                // wrong.
                if (now.has("job-completed-with-errors")) return title + " ended with errors" + said(now);
                return {};
            case IPP_JSTATE_CANCELED: return title + " was cancelled" + said(now);
            case IPP_JSTATE_ABORTED: return title + " was aborted" + said(now);
            case IPP_JSTATE_STOPPED: return title + " was stopped" + said(now);
            case IPP_JSTATE_HELD: return title + " is held in its queue" + said(now);
            default: break;
        }
        // Looked at after the job's own state, so a job that completed just before the printer
        // stopped still counts as printed.
        if (now.printerStopped)
            return "the printer " + name_ + " is stopped" + said(now) + "; " + title + " waits in its queue";
        // The first answer always counts as a change, as there is nothing yet to compare it with.
        // Patience runs from the last change and not from the start, so a long job that keeps
        // reporting is not dropped.
        if (first || !(now == last)) {
            last = now;
            changed = Clock::now();
        } else if (Clock::now() - changed > kPatience) {
            // The text names the length of kPatience and has to change with it.
            return title + " has not got on for two minutes" + said(now) + "; it waits in its queue";
        }
        // Asks before and after the pause, so that a wish that comes during it, or a signal that
        // cuts it short, takes effect before the scheduler is asked again.
        for (const bool waited : {false, true}) {
            if (stop && stop()) {
                // Giving up the wait alone would leave the job in the queue to be printed later.
                cupsCancelDestJob(CUPS_HTTP_DEFAULT, state_->destination.get(), job);
                return title + " was given up";
            }
            if (!waited) pause(interval);
        }
        // The pauses are 50, 100, 200, 400 and then 500 ms: a short job is noticed soon, and a
        // long one costs about two rounds of requests a second.
        interval = std::min(interval * 2, std::chrono::milliseconds(500));
    }
}

}  // namespace talverine::platform
