/*
 * Runs a program to its end and returns its exit status and both outputs. Arguments and
 * environment are laid out first, then the forked child redirects its standard descriptors and
 * executes the program while the parent waits. Outputs go to files, which need no reader
 * meanwhile; if a signal is asked for, stderr comes through a pipe instead, so that the parent can
 * react to its text.
 */
#include "cli/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// A file that takes one of the child's outputs, removed once read.
class TCapture {
public:
    TCapture()
    {
        char name[] = "/tmp/pelmor-child-XXXXXX";
        fd_ = ::mkstemp(name);
        if (fd_ < 0)
            throw std::runtime_error("mkstemp failed");
        path_ = name;
    }
    ~TCapture()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    int Fd() const { return fd_; }
    std::string Text() const
    {
        // Opened anew by path, the file is read from its start; fd_ shares its offset with the
        // child's copy, which stands where the child last wrote.
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace

TChildResult RunChild(const TChildRun& run)
{
    // Everything the child needs is made before the fork.
    std::vector<std::string> envStrings;
    // Inherited entries named in run.env are dropped even when their value is nullopt, which is
    // how a variable gets removed.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!run.env.count(entry.substr(0, entry.find('='))))
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : run.env)
        if (value)
            envStrings.push_back(name + "=" + *value);
    // The pointers lead into envStrings, so they are taken only once it is complete: growing it
    // could move the strings. The same goes for argv below.
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings = {run.program};
    argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    TCapture out;
    TCapture err;
    int pipeFds[2] = {-1, -1};
    if (run.signalAfter) {
        // Close-on-exec leaves the program only descriptor 2 as a write end. The 4096-byte pipe
        // holds up a child that writes on, so it cannot get far ahead of the signal.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        ::fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);
    }
    const int errFd = run.signalAfter ? pipeFds[1] : err.Fd();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Until execve the child makes plain system calls only, since a lock held by another
        // thread at the fork would never be released here. _exit skips the destructors and exit
        // handlers that belong to the parent.
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out.Fd(), 1) < 0 || ::dup2(errFd, 2) < 0)
            ::_exit(126);
        // The user goes last: once root is given up, the groups can no longer be changed.
        if (run.runAs && (::setgroups(0, nullptr) != 0 || ::setgid(*run.runAs) != 0 || ::setuid(*run.runAs) != 0))
            ::_exit(126);
        ::execve(run.program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent closes its write end before reading, or read would never report the end.
    std::string piped;
    if (run.signalAfter) {
        ::close(pipeFds[1]);
        bool sent = false;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            piped.append(buffer, static_cast<std::size_t>(n));
            // The whole text so far is searched, so a match split between two reads is found. The
            // child has not been waited for yet, so its pid cannot belong to another process.
            if (!sent && piped.find(run.signalAfter->second) != std::string::npos) {
                ::kill(pid, run.signalAfter->first);
                sent = true;
            }
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    TChildResult result;
    // An exit with 3 gives 3; a death by SIGTERM, signal 15, gives -15.
    if (waited == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.out = out.Text();
    result.err = run.signalAfter ? piped : err.Text();
    return result;
}
