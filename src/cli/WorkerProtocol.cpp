/*
 * Turns the calls on a worker into CBOR messages and back, for both ends of a channel. The run's
 * end sends one request and then reads until its outcome comes, passing on the events that arrive
 * in between. The worker's end answers requests one at a time, and its events share the channel
 * with the outcomes, so each event reaches the run before the outcome of its step. Every encoder
 * has a decoder that must change with it, since many values are found by position alone.
 */
#include "cli/WorkerProtocol.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace {

using json = nlohmann::json;

// Windows paths are Shift-JIS bytes, and not every byte string is UTF-8:
// they go as byte strings.
json Bytes(const AnsiString& text)
{
    return json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

AnsiString Text(const json& value)
{
    const auto& bytes = value.get_binary();
    return AnsiString(bytes.begin(), bytes.end());
}

// Null stands for an unset text, so an empty text arrives as empty and not as missing.
json Maybe(const std::optional<std::string>& text)
{
    return text ? json(*text) : json(nullptr);
}

std::optional<std::string> Maybe(const json& value)
{
    return value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
}

json Encode(const TCliMessage& m)
{
    // Enums travel as their numbers, so both ends need the same values in the same order.
    return {{"code", m.code}, {"severity", static_cast<int>(m.severity)}, {"user", Maybe(m.user)},
            {"text", m.text}, {"english", Maybe(m.english)}};
}

TCliMessage DecodeMessage(const json& j)
{
    return {j.at("code"), static_cast<TSeverity>(j.at("severity").get<int>()), Maybe(j.at("user")), j.at("text"),
            Maybe(j.at("english"))};
}

json Encode(const TUserReport& u)
{
    json rows = json::array();
    for (const TRowReport& row : u.rows) {
        json files = json::array();
        // Files and rows go as arrays without names: DecodeReport reads them by index, so a new
        // field belongs at the end and in both functions.
        for (const TFileReport& f : row.files)
            files.push_back({Bytes(f.from), Bytes(f.to), static_cast<int>(f.status), f.bytes, Maybe(f.reason)});
        rows.push_back({Bytes(row.origin), Bytes(row.target), std::move(files), row.registered});
    }
    return {{"user", u.user},
            {"target", Bytes(u.target)},
            {"result", static_cast<int>(u.result)},
            {"uid", u.uid ? json(*u.uid) : json(nullptr)},
            {"check", {u.check.code, Maybe(u.check.message)}},
            {"rows", std::move(rows)},
            {"log", u.log ? Bytes(*u.log) : json(nullptr)},
            {"seconds", u.seconds}};
}

TUserReport DecodeReport(const json& j)
{
    TUserReport u;
    u.user = j.at("user");
    u.target = Text(j.at("target"));
    u.result = static_cast<TUserResult>(j.at("result").get<int>());
    // An unset uid has to stay unset: 0 would be root's.
    if (!j.at("uid").is_null())
        u.uid = j.at("uid").get<std::uint32_t>();
    u.check = {j.at("check").at(0), Maybe(j.at("check").at(1))};
    for (const json& row : j.at("rows")) {
        TRowReport r {Text(row.at(0)), Text(row.at(1)), {}, row.at(3)};
        for (const json& f : row.at(2))
            r.files.push_back({Text(f.at(0)), Text(f.at(1)), static_cast<TFileStatus>(f.at(2).get<int>()), f.at(3),
                               Maybe(f.at(4))});
        u.rows.push_back(std::move(r));
    }
    if (!j.at("log").is_null())
        u.log = Text(j.at("log"));
    u.seconds = j.at("seconds");
    return u;
}

json Encode(const hostfile::TFileIdentity& s)
{
    // The run picks the originals for the trash by these five numbers, so their order here must be
    // the one DecodeSnapshot reads.
    return {s.volume, s.index, s.size, s.modifiedNs, s.changedNs};
}

hostfile::TFileIdentity DecodeSnapshot(const json& j)
{
    return {j.at(0), j.at(1), j.at(2), j.at(3), j.at(4)};
}

json Encode(const TSpaceTaken& taken)
{
    // A list of pairs, because keys of a JSON object can only be strings and these are numbers.
    // With 4096 bytes taken on file system 7 the list is [[7, 4096]].
    json list = json::array();
    for (const auto& [fileSystem, bytes] : taken)
        list.push_back({fileSystem, bytes});
    return list;
}

TSpaceTaken DecodeTaken(const json& j)
{
    TSpaceTaken taken;
    for (const json& entry : j)
        taken[entry.at(0).get<std::uint64_t>()] = entry.at(1).get<std::uint64_t>();
    return taken;
}

json Encode(const TUserOutcome& o)
{
    json read = json::array();
    for (const auto& snapshot : o.read)
        read.push_back(Encode(snapshot));
    return {{"report", Encode(o.report)}, {"ok", o.ok},          {"read", std::move(read)},
            {"taken", Encode(o.taken)},   {"projectsRead", o.projectsRead}, {"projectsNamed", o.projectsNamed}};
}

TUserOutcome DecodeOutcome(const json& j)
{
    TUserOutcome o;
    o.report = DecodeReport(j.at("report"));
    o.ok = j.at("ok");
    for (const json& snapshot : j.at("read"))
        o.read.push_back(DecodeSnapshot(snapshot));
    o.taken = DecodeTaken(j.at("taken"));
    o.projectsRead = j.at("projectsRead");
    o.projectsNamed = j.at("projectsNamed");
    return o;
}

std::string Pack(const json& message)
{
    // CBOR has a type for byte strings, which JSON text lacks, and the paths depend on it.
    const std::vector<std::uint8_t> bytes = json::to_cbor(message);
    return std::string(bytes.begin(), bytes.end());
}

json Unpack(const std::string& message)
{
    // Throws on bytes that are not one whole CBOR value. Ask takes that as the loss of the worker,
    // while in ServeWorker it ends the loop and reaches the caller.
    return json::from_cbor(message);
}

} // namespace

// ---------------------------------------------------------------------------
// The worker's side

void TChannelEvents::Tell(const TCliMessage& message)
{
    // Whether an event got through is not looked at here or in the other events: if the run is
    // gone, ServeWorker finds out when it sends the outcome.
    channel_.Send(Pack({{"event", "tell"}, {"message", Encode(message)}}));
}

void TChannelEvents::Status(const std::string& text, bool verbose)
{
    channel_.Send(Pack({{"event", "status"}, {"text", text}, {"verbose", verbose}}));
}

void TChannelEvents::ProgressBegin(const TProgressPlan& plan)
{
    channel_.Send(Pack({{"event", "begin"},
                        {"activity", plan.activity},
                        {"unit", plan.unit},
                        {"total", plan.total},
                        {"bytes", plan.bytes}}));
}

void TChannelEvents::ProgressStep(const std::string& item, std::uint64_t bytes)
{
    channel_.Send(Pack({{"event", "step"}, {"item", item}, {"bytes", bytes}}));
}

void TChannelEvents::ProgressEnd()
{
    channel_.Send(Pack({{"event", "end"}}));
}

void ServeWorker(IChannel& channel, IWorker& worker)
{
    while (const auto received = channel.Receive()) {
        const json request = Unpack(*received);
        const std::string op = request.at("op");
        // Tested before the user is read, since a quit request carries none.
        if (op == "quit")
            return;
        const std::size_t user = request.at("user");
        TUserOutcome outcome;
        if (op == "check") {
            TUserChoice choice {request.at("name"), std::nullopt};
            // Null leaves the target unset, which means the account's default folder.
            if (!request.at("target").is_null())
                choice.target = Text(request.at("target"));
            outcome = worker.Check(user, choice, DecodeTaken(request.at("taken")));
        } else if (op == "migrate") {
            outcome = worker.Migrate(user);
        } else {
            // The run sends no other request, so this one is the log's. A null result says there
            // was no trash step, which differs from a result of 0.
            const json& result = request.at("deleteResult");
            outcome = worker.WriteLog(user, result.is_null() ? std::nullopt : std::optional<int>(result.get<int>()));
        }
        // One outcome for each request, sent last: it is what ends the wait in Ask.
        if (!channel.Send(Pack({{"outcome", Encode(outcome)}})))
            return;
    }
}

// ---------------------------------------------------------------------------
// The run's side

TRemoteWorker::TRemoteWorker(std::unique_ptr<IChannel> channel, IRunEvents& events, std::string who)
    : channel_(std::move(channel)), events_(events), who_(std::move(who))
{
}

TRemoteWorker::~TRemoteWorker()
{
    // Goes out while the channel still exists, as members are destroyed after this body. It lets
    // ServeWorker return, and a channel that waits for the worker's process can then finish.
    channel_->Send(Pack({{"op", "quit"}}));
}

TUserOutcome TRemoteWorker::Check(std::size_t user, const TUserChoice& choice, const TSpaceTaken& taken)
{
    // Noted before asking, so that a worker lost during its first step still leaves a report with
    // a user and a target.
    last_[user].user = choice.name.empty() ? who_ : choice.name;
    if (choice.target)
        last_[user].target = *choice.target;
    return Ask(Pack({{"op", "check"},
                     {"user", user},
                     {"name", choice.name},
                     {"target", choice.target ? Bytes(*choice.target) : json(nullptr)},
                     {"taken", Encode(taken)}}),
               user);
}

TUserOutcome TRemoteWorker::Migrate(std::size_t user)
{
    return Ask(Pack({{"op", "migrate"}, {"user", user}}), user);
}

TUserOutcome TRemoteWorker::WriteLog(std::size_t user, std::optional<int> deleteResult)
{
    return Ask(Pack({{"op", "log"}, {"user", user}, {"deleteResult", deleteResult ? json(*deleteResult) : json(nullptr)}}),
               user);
}

// Sends one request and waits for its outcome. A failed send, a closed channel and an unreadable
// message all lead to the same failed outcome at the end.
TUserOutcome TRemoteWorker::Ask(const std::string& request, std::size_t user)
{
    bool inProgress = false;
    if (channel_->Send(request)) {
        while (const auto received = channel_->Receive()) {
            json message;
            try {
                message = Unpack(*received);
                if (message.contains("outcome")) {
                    TUserOutcome outcome = DecodeOutcome(message.at("outcome"));
                    // Kept for the next step: if the worker is lost then, the report still has the
                    // rows known so far.
                    last_[user] = outcome.report;
                    return outcome;
                }
                const std::string event = message.at("event");
                if (event == "tell") {
                    events_.Tell(DecodeMessage(message.at("message")));
                } else if (event == "status") {
                    events_.Status(message.at("text"), message.at("verbose"));
                } else if (event == "begin") {
                    inProgress = true;
                    events_.ProgressBegin({message.at("activity"), message.at("unit"), message.at("total"),
                                           message.at("bytes")});
                } else if (event == "step") {
                    events_.ProgressStep(message.at("item"), message.at("bytes"));
                } else if (event == "end") {
                    inProgress = false;
                    events_.ProgressEnd();
                }
            } catch (const std::exception&) {
                break;   // not a message of ours: the worker is not to be trusted further
            }
        }
    }
    // The worker can vanish between begin and end, and the progress display must not stay open
    // when the error is told.
    if (inProgress)
        events_.ProgressEnd();
    // Starts with ok false and no files read, so nothing of this step counts as fit for the trash.
    // If the worker is lost while copying, the report holds the rows from the check, with the
    // result set to failed.
    TUserOutcome failed;
    failed.report = last_[user];
    failed.report.result = TUserResult::Failed;
    events_.Tell(Said("worker-lost", TSeverity::Error, failed.report.user,
                      "the process doing the work as " + who_ + " ended before it answered"));
    return failed;
}
