// Accounts on POSIX systems: the owner of a user's folder found by walking
// the path entry by entry, and a worker process per account that switches
// its groups and ids before its first look at the user's files.

#include "cli/Accounts.h"
#include "cli/CliDialogs.h"
#include "cli/WorkerProtocol.h"
#include "cli/posix/StopSignalsPosix.h"
#include "host/HostStatus.h"
#include "platform/Dialogs.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <iostream>
#include <vector>

namespace {

// The group an account with no entry of its own gets: not root's, which
// would give it what root's group may do.
constexpr gid_t kNoGroup = 65534;
constexpr int kMaxLinks = 40;
constexpr std::uint64_t kMaxMessage = std::uint64_t(1) << 30;

std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            std::string part = path.substr(start, end - start);
            if (part != ".")
                parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

struct TOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The last owner but root of the entries on the way to path, links
// followed one entry at a time so that a link counts as its owner's, and
// so does everything it leads to. Stops where the path is still to be made.
TOwner LastOwner(const std::string& path)
{
    using hostfile::THostPath;
    TOwner owner;
    std::deque<std::string> pending = Components(path);
    THostPath current("/");
    if (const auto root = hostfile::LinkStatusOf(current); root && root->owner.user != 0)
        owner = {root->owner.user, root->owner.group};
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            current = current.Folder();
            continue;
        }
        const THostPath next = current.Join(part);
        const auto status = hostfile::LinkStatusOf(next);
        if (!status)
            break;
        if (status->owner.user != 0)
            owner = {status->owner.user, status->owner.group};
        if (status->kind == hostfile::TFileKind::Link) {
            const auto to = hostfile::ReadLink(next);
            if (!to || to->empty() || ++links > kMaxLinks)
                break;
            if (to->front() == '/')
                current = THostPath("/");
            std::deque<std::string> more = Components(*to);
            pending.insert(pending.begin(), more.begin(), more.end());
            continue;
        }
        if (status->kind != hostfile::TFileKind::Folder)
            break;
        current = next;
    }
    return owner;
}

TAccount AccountOf(const TOwner& owner)
{
    TAccount account;
    account.uid = owner.uid;
    if (const passwd* pw = ::getpwuid(owner.uid)) {
        account.name = pw->pw_name;
        account.gid = pw->pw_gid;
        account.home = pw->pw_dir && *pw->pw_dir ? pw->pw_dir : "/";
    } else {
        account.gid = owner.gid == 0 ? kNoGroup : owner.gid;
        account.home = "/";
    }
    return account;
}

// Framed messages over a stream socket: the length in 8 bytes, then the
// message. Owns the socket and, on the run's side, the worker process.
class TSocketChannel final : public IChannel {
public:
    TSocketChannel(int fd, pid_t worker) : fd_(fd), worker_(worker) {}
    ~TSocketChannel() override
    {
        ::close(fd_);
        if (worker_ > 0) {
            int status = 0;
            while (::waitpid(worker_, &status, 0) < 0 && errno == EINTR) {
            }
            posix_stop::StopForwarding(worker_);
        }
    }
    TSocketChannel(const TSocketChannel&) = delete;
    TSocketChannel& operator=(const TSocketChannel&) = delete;

    bool Send(const std::string& message) override
    {
        std::string frame(8, '\0');
        const std::uint64_t length = message.size();
        for (int i = 0; i < 8; ++i)
            frame[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
        frame += message;
        std::size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::optional<std::string> Receive() override
    {
        std::string header(8, '\0');
        if (!ReadAll(header))
            return std::nullopt;
        std::uint64_t length = 0;
        for (int i = 7; i >= 0; --i)
            length = (length << 8) | static_cast<unsigned char>(header[static_cast<std::size_t>(i)]);
        if (length > kMaxMessage)
            return std::nullopt;
        std::string message(length, '\0');
        if (!ReadAll(message))
            return std::nullopt;
        return message;
    }

private:
    bool ReadAll(std::string& into)
    {
        std::size_t got = 0;
        while (got < into.size()) {
            const ssize_t n = ::read(fd_, into.data() + got, into.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_;
    pid_t worker_;
};

// In the new process: becomes the account for good, with its groups, its
// home folder and none of the caller's settings folders.
bool BecomeAccount(const TAccount& account)
{
    const bool groups = account.name ? ::initgroups(account.name->c_str(), account.gid) == 0
                                     : ::setgroups(0, nullptr) == 0;
    if (!groups || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)
        return false;
    // Gone for good: root could not be taken back.
    if (::getuid() != account.uid || ::geteuid() != account.uid || ::getegid() != account.gid ||
        (account.uid != 0 && ::setuid(0) == 0))
        return false;
    ::setenv("HOME", account.home.c_str(), 1);
    if (account.name) {
        ::setenv("USER", account.name->c_str(), 1);
        ::setenv("LOGNAME", account.name->c_str(), 1);
    } else {
        ::unsetenv("USER");
        ::unsetenv("LOGNAME");
    }
    for (const char* caller : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::unsetenv(caller);
    return true;
}

[[noreturn]] void RunWorker(int fd, const TAccount& account, const TCliOptions& options)
{
    // Nothing of the caller's stays open in the account's process but the
    // standard streams and the way back to the run.
    if (::dup2(fd, 3) < 0)
        ::_exit(126);
    ::close_range(4, ~0U, 0);
    if (!BecomeAccount(account)) {
        const std::string text = "pelmor-migrate-cli: cannot work as " + account.Shown() + ": " +
                                 std::strerror(errno) + "\n";
        (void)!::write(STDERR_FILENO, text.data(), text.size());
        ::_exit(126);
    }
    posix_stop::ListenInWorker();
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    int status = 0;
    try {
        TSocketChannel channel(3, 0);
        TChannelEvents events(channel);
        TCliDialogs dialogs(options.replace, options.onNameClash, events, StopSignals());
        const TScopedDialogs installed(dialogs);
        TLocalWorker worker(options, dialogs, events, StopSignals());
        ServeWorker(channel, worker);
    } catch (const std::exception& e) {
        const std::string text = std::string("pelmor-migrate-cli: the work as ") + account.Shown() + " failed: " +
                                 e.what() + "\n";
        (void)!::write(STDERR_FILENO, text.data(), text.size());
        status = 70;
    }
    // The caller's exit handlers and buffers are not this process's.
    ::_exit(status);
}

class TPosixAccounts final : public IAccounts {
public:
    std::optional<TAccount> WorkAccount(const std::string& hostPath) override
    {
        if (::geteuid() != 0)
            return std::nullopt;
        const TOwner owner = LastOwner(hostPath);
        if (owner.uid == 0)
            return std::nullopt;
        return AccountOf(owner);
    }

    std::uint32_t OwnUid() const override { return ::geteuid(); }

    std::unique_ptr<IWorker> StartWorker(const TAccount& account, const TCliOptions& options,
                                         IRunEvents& events) override
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error(std::string("cannot start the work as ") + account.Shown() + ": " +
                                     std::strerror(errno));
        // A stop signal that comes while the worker starts reaches it once
        // it is registered below.
        sigset_t stops;
        sigset_t before;
        sigemptyset(&stops);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops, signal);
        ::sigprocmask(SIG_BLOCK, &stops, &before);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            RunWorker(fds[1], account, options);
        }
        const int error = errno;
        ::close(fds[1]);
        if (pid > 0)
            posix_stop::Forward(pid);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        if (pid < 0) {
            ::close(fds[0]);
            throw std::runtime_error(std::string("cannot start the work as ") + account.Shown() + ": " +
                                     std::strerror(error));
        }
        return std::make_unique<TRemoteWorker>(std::make_unique<TSocketChannel>(fds[0], pid), events,
                                               account.name.value_or("uid " + std::to_string(account.uid)));
    }
};

} // namespace

IAccounts& SystemAccounts()
{
    static TPosixAccounts accounts;
    return accounts;
}
