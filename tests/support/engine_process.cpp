/*
 * Starts an engine as a child process on two pipes and talks to it in lines, each wait bounded by
 * a timeout. The constructors choose a command and hand it to spawn, which sets pid_ and both pipe
 * ends only on success. Output flows through fillPending into pending_, from which readLine cuts
 * lines and records them for transcript. The exit status is collected once by reap, which waitExit
 * and the destructor share.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace kestrelon::test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". Fractions are cut off,
// so 0.9 ms left gives 0.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The engine must meet a closed pipe the way it would under a real manager,
// while the test process itself must survive writing to an engine that has
// exited: the parent ignores SIGPIPE and the child gets the default back.
void ignoreBrokenPipes() {
    // A static initializer runs once, however many engines are started; the setting holds for the
    // whole process.
    static const bool done = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

bool endsWithExe(const std::string& word) {
    constexpr std::string_view suffix = ".exe";
    if (word.size() < suffix.size()) return false;
    // Only the word is lowered, since the suffix already is. The cast matters: tolower is
    // undefined for negative char values.
    return std::equal(suffix.begin(), suffix.end(), word.end() - suffix.size(),
                      [](char a, char b) { return a == std::tolower((unsigned char)b); });
}

// The command from the environment, or nothing when none is given.
std::vector<std::string> commandFromEnvironment() {
    const char* command = std::getenv(ENGINE_COMMAND_VARIABLE);
    return splitCommand(command ? command : "");
}

} // namespace

std::vector<std::string> splitCommand(const std::string& command) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        start = command.find_first_not_of(" \t", start);
        if (start == std::string::npos) return words;
        const std::size_t end = command.find_first_of(" \t", start);
        // For the last word end is npos; npos - start still exceeds what is left, so substr stops
        // at the end of the string.
        words.push_back(command.substr(start, end - start));
        if (end == std::string::npos) return words;
        start = end;
    }
}

LineEnd lineEndOf(const std::vector<std::string>& command) {
    return std::any_of(command.begin(), command.end(), endsWithExe) ? LineEnd::CrLf : LineEnd::Lf;
}

EngineProcess::EngineProcess() : EngineProcess(KESTRELON_BINARY, {}) {}

EngineProcess::EngineProcess(const std::string& binary, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = commandFromEnvironment();
    // The environment replaces only the default binary, so a test that names another one gets
    // exactly that.
    const bool replaced = binary == KESTRELON_BINARY && !command.empty();
    if (replaced)
        lineEnd_ = lineEndOf(command);
    else
        command = {binary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    spawn(command, replaced);
}

EngineProcess::EngineProcess(const std::vector<std::string>& command, LineEnd lineEnd)
    : lineEnd_(lineEnd) {
    if (!command.empty()) spawn(command, true);
}

void EngineProcess::spawn(const std::vector<std::string>& command, bool searchPath) {
    ignoreBrokenPipes();
    int input[2], output[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited
    // input[1], it would hold its own input open and never see it end.
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 0 and 1 survive
    // the exec.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, mask;
    // An ignored signal stays ignored across exec, so SIGPIPE has to be reset explicitly. The
    // empty mask likewise stops the child from inheriting blocked signals.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    pid_t pid;
    const int failed = (searchPath ? posix_spawnp : posix_spawn)(&pid, argv[0], &actions,
                                                                 &attributes, argv.data(), environ);
    // The parent also gives up its copies of the child's ends. While it held output[1], reading
    // would never report the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    if (failed != 0) {
        ::close(input[1]);
        ::close(output[0]);
        return;
    }
    pid_ = pid;
    toChild_ = input[1];
    fromChild_ = output[0];
}

EngineProcess::~EngineProcess() {
    if (pid_ <= 0) return;
    // End of input comes first as the request to quit; the kill follows only after two seconds.
    // The blocking reap then leaves no zombie. If waitExit already collected the status, the wait
    // succeeds at once and no signal goes to a stale pid.
    closeInput();
    if (!waitExit(milliseconds(2000))) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    closeFd(fromChild_);
}

bool EngineProcess::sendRaw(std::string_view bytes) {
    // A pipe may accept only part of the bytes, so the loop goes on with the rest.
    while (!bytes.empty()) {
        if (toChild_ < 0) return false;
        const ssize_t written = ::write(toChild_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false; // EPIPE: the engine has closed its input
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

bool EngineProcess::send(std::string_view line) {
    std::string text(line);
    text += '\n';
    return sendRaw(text);
}

void EngineProcess::closeInput() {
    closeFd(toChild_);
}

// Reads whatever arrives within the timeout into pending_. False on timeout
// or at the end of the output.
bool EngineProcess::fillPending(milliseconds timeout) {
    if (outputEnded_ || fromChild_ < 0) return false;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // A closed pipe also wakes poll; read then returns 0, which marks the output as ended.
        // With a timeout of 0, bytes already waiting are still taken.
        pollfd watch{fromChild_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::read(fromChild_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            outputEnded_ = true;
            return false;
        }
        // One read can bring part of a line or several lines; readLine sorts that out.
        pending_.append(buffer, std::size_t(got));
        return true;
    }
}

std::optional<std::string> EngineProcess::readLine(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Buffered lines are served before any waiting, even after the output has ended. With CrLf
        // and pending_ "OK\r\n7,7", end is 3 and length drops to 2: "OK" is returned and "7,7"
        // stays for the next call.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::size_t length = end;
            if (lineEnd_ == LineEnd::CrLf && length > 0 && pending_[length - 1] == '\r') --length;
            std::string line = pending_.substr(0, length);
            pending_.erase(0, end + 1);
            lines_.push_back(line);
            return line;
        }
        if (!fillPending(milliseconds(remainingMs(deadline)))) return std::nullopt;
    }
}

std::optional<std::string> EngineProcess::readReply(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Each call gets only what is left of the one deadline, so a stream of MESSAGE lines
        // cannot extend it.
        std::optional<std::string> line = readLine(milliseconds(remainingMs(deadline)));
        if (!line || line->rfind("MESSAGE ", 0) != 0) return line;
    }
}

bool endsMoveRequest(const std::string& line) {
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    return line.rfind("MESSAGE", 0) != 0 && line.rfind("KVLBESTRESULT", 0) != 0;
}

LinesRead EngineProcess::readLinesThrough(const std::function<bool(const std::string&)>& isLast,
                                          milliseconds timeout) {
    LinesRead read;
    for (;;) {
        // The full timeout starts again for each line, so a long reply may take several times that
        // long.
        std::optional<std::string> line = readLine(timeout);
        if (!line) return read;
        read.lines.push_back(*line);
        if (isLast(*line)) {
            read.complete = true;
            return read;
        }
    }
}

bool EngineProcess::quietFor(milliseconds window) {
    if (!pending_.empty()) return false;
    const auto deadline = Clock::now() + window;
    // fillPending returns false both on timeout and at the end of the output. The loop therefore
    // checks the clock again, and an ended output counts as quiet without waiting out the window.
    while (!outputEnded_ && Clock::now() < deadline)
        if (fillPending(milliseconds(remainingMs(deadline)))) return false;
    return true;
}

bool EngineProcess::reap(bool block) {
    // A child can be waited for only once, so the stored status answers later calls.
    if (exitStatus_) return true;
    int status;
    pid_t done;
    do done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    // With WNOHANG, waitpid returns 0 while the child is still running.
    if (done != pid_) return false;
    ExitStatus result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    exitStatus_ = result;
    return true;
}

std::optional<ExitStatus> EngineProcess::waitExit(milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    // The status is checked before the clock, so even a timeout of 0 notices a child that has
    // already ended.
    while (!reap(false)) {
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return exitStatus_;
}

std::string EngineProcess::transcript() const {
    std::string text;
    for (const std::string& line : lines_) text += "  > " + line + "\n";
    if (!pending_.empty()) text += "  > (no newline yet) " + pending_ + "\n";
    return text;
}

} // namespace kestrelon::test
