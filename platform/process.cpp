#include "process.h"

#include "quitsignals.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#ifdef __linux__
#include <sys/syscall.h>
#endif

// POSIX leaves the declaration to the program.
extern char **environ;

namespace {

bool IsSeparator(QChar c)
{
    // Tabs and carriage returns are left inside words on purpose, so a
    // program can still be handed an argument that contains them.
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\b');
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool Exists(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
}

[[noreturn]] void RaiseNotFound(const QString &program)
{
    throw EProcess(QStringLiteral("Executable not found: \"%1\"").arg(program));
}

// Releases the spawn attributes on every way out of Execute, exceptions included.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        m_attrReady = ::posix_spawnattr_init(&m_attr) == 0;
        m_actionsReady = ::posix_spawn_file_actions_init(&m_actions) == 0;
    }
    ~SpawnSetup()
    {
        if (m_actionsReady)
            ::posix_spawn_file_actions_destroy(&m_actions);
        if (m_attrReady)
            ::posix_spawnattr_destroy(&m_attr);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // The child must not inherit what this process has blocked, ignored or
    // left open, so it starts from default dispositions and only 0, 1 and 2.
    bool Prepare()
    {
        if (!m_attrReady || !m_actionsReady)
            return false;
        sigset_t none;
        sigemptyset(&none);
        // Not sigfillset: it leaves out the two signals glibc keeps for its
        // threads, and glibc's spawn helper then sets those to "ignored",
        // which survives exec. Every bit set brings them back to default too.
        sigset_t all;
        std::memset(&all, 0xff, sizeof all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if VQ_HAVE_ADDCLOSEFROM_NP
        const bool closed = ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
#else
        // Everything not named here is closed in the child.
        flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
        bool closed = true;
        for (int fd = 0; fd <= 2; ++fd)
            closed = closed && ::posix_spawn_file_actions_addinherit_np(&m_actions, fd) == 0;
#endif
        return closed && ::posix_spawnattr_setflags(&m_attr, flags) == 0
            && ::posix_spawnattr_setsigmask(&m_attr, &none) == 0
            && ::posix_spawnattr_setsigdefault(&m_attr, &all) == 0;
    }

    const posix_spawnattr_t *Attr() const { return &m_attr; }
    const posix_spawn_file_actions_t *Actions() const { return &m_actions; }

private:
    posix_spawnattr_t m_attr;
    posix_spawn_file_actions_t m_actions;
    bool m_attrReady = false;
    bool m_actionsReady = false;
};

[[noreturn]] void RaiseQuitRequest()
{
    throw EQuitRequest(QStringLiteral("Quit requested while a command ran"));
}

// Blocks until the child has ended or a quit request is pending, and says
// which came; the child is left for waitpid to reap. When both have come,
// the quit request wins.
bool ChildEndsBeforeQuit(pid_t pid)
{
#ifdef SYS_pidfd_open
    // The system call itself: glibc 2.36 declares its wrapper without extern "C".
    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd entries[2] = {{QuitSignals::Descriptor(), POLLIN, 0}, {pidFd, POLLIN, 0}};
        int ready;
        do {
            ready = ::poll(entries, 2, -1);
        } while (ready < 0 && errno == EINTR);
        ::close(pidFd);
        // Should poll itself fail, the blocking wait that follows still works.
        return ready < 0 || (entries[0].revents & POLLIN) == 0;
    }
#endif
    // Without a descriptor for the child (an older kernel, or no pidfd at
    // all), its end is looked for between short waits on the quit request.
    for (int timeoutMs = 0;; timeoutMs = 10) {
        if (QuitSignals::Pending(timeoutMs))
            return false;
        siginfo_t info = {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            return true;
        }
        if (info.si_pid == pid)
            return true;
    }
}

} // namespace

QStringList TProcess::SplitCommandLine(const QString &commandLine)
{
    QStringList words;
    const qsizetype length = commandLine.size();
    qsizetype i = 0;
    while (i < length) {
        while (i < length && IsSeparator(commandLine[i]))
            ++i;
        if (i >= length)
            break;

        QString word;
        QChar openQuote;
        while (i < length) {
            const QChar c = commandLine[i];
            if (!openQuote.isNull()) {
                if (c == openQuote)
                    openQuote = QChar();
            } else if (IsQuote(c)) {
                openQuote = c;
            } else if (IsSeparator(c)) {
                break;
            }
            word += c;
            ++i;
        }

        // Only a word wholly wrapped in one kind of quote loses its quotes;
        // quotes anywhere else are meant literally by whoever wrote the line.
        if (word.size() >= 2 && IsQuote(word.front()) && word.front() == word.back())
            word = word.mid(1, word.size() - 2);
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

QString TProcess::FindExecutable(const QString &program)
{
    if (program.isEmpty())
        RaiseNotFound(program);

    if (program.contains(QLatin1Char('/'))) {
        if (Exists(program))
            return program;
        RaiseNotFound(program);
    }

    // Read afresh each time so that a PATH changed while running takes effect.
    const char *path = ::getenv("PATH");
    if (path != nullptr) {
        const QStringList entries = QFile::decodeName(path).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString &entry : entries) {
            QString candidate = entry;
            if (!candidate.endsWith(QLatin1Char('/')))
                candidate += QLatin1Char('/');
            candidate += program;
            if (Exists(candidate))
                return candidate;
        }
    }
    RaiseNotFound(program);
}

void TProcess::Execute()
{
    m_pid = 0;
    m_waitStatus = -1;
    m_startError = 0;
    m_waitError = 0;
    m_waited = false;
    // Once the application is to quit, no further command starts.
    if (m_options.testFlag(poWaitOnExit) && QuitSignals::Pending())
        RaiseQuitRequest();

    const QStringList words = SplitCommandLine(m_commandLine);
    if (words.isEmpty())
        throw EProcess(QStringLiteral("Cannot execute empty command-line"));

    const QByteArray executable = QFile::encodeName(FindExecutable(words.front()));

    std::vector<QByteArray> encoded;
    encoded.reserve(words.size());
    for (const QString &word : words)
        encoded.push_back(QFile::encodeName(word));
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray &word : encoded)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (!setup.Prepare())
        throw EProcess(QStringLiteral("Failed to Fork process"));

    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, executable.constData(), setup.Actions(), setup.Attr(),
                                    argv.data(), environ);
    if (error == EAGAIN || error == ENOMEM)
        throw EProcess(QStringLiteral("Failed to Fork process"));
    if (error != 0) {
        // The child existed but could not become the program; the C library
        // has already reaped it, so what remains is the status it died with
        // and the reason the system gave.
        m_waitStatus = W_EXITCODE(127, 0);
        m_startError = error;
        m_waited = true;
        return;
    }

    m_pid = pid;
    if (m_options.testFlag(poWaitOnExit))
        WaitOnExit();
}

void TProcess::WaitOnExit()
{
    if (m_waited || m_pid <= 0)
        return;
    // A quit request must not wait for a command that hangs. The command is
    // left to finish on its own: it may be in the middle of writing.
    if (QuitSignals::Descriptor() >= 0 && !ChildEndsBeforeQuit(m_pid))
        RaiseQuitRequest();
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(m_pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    m_waitStatus = result == m_pid ? status : -1;
    m_waitError = result == m_pid ? 0 : errno;
    m_waited = true;
}

int TProcess::ExitStatus() const
{
    if (!m_waited || m_waitStatus == -1 || !WIFEXITED(m_waitStatus))
        return -1;
    return WEXITSTATUS(m_waitStatus);
}
