// Drives the engine binary as a manager would: a child process on pipes,
// lines written to its standard input, its standard output read line by line
// with timeouts. POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon::test {

using std::chrono::milliseconds;

// How the child ended: exited with a status, or killed by a signal.
struct ExitStatus {
    bool exited = false;
    int code = -1;  // the exit status when exited
    int signal = 0; // the signal when killed
};

class EngineProcess {
  public:
    // Starts the engine built with the tests (KESTRELON_BINARY).
    EngineProcess();
    EngineProcess(const std::string& binary, const std::vector<std::string>& arguments);
    // Closes the child's input, gives it a moment to exit, then kills it.
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Writes the line and a "\n". False when the child no longer reads.
    bool send(std::string_view line);
    // Writes exactly these bytes (for CRLF endings, partial lines, ...).
    bool sendRaw(std::string_view bytes);
    // Ends the child's standard input.
    void closeInput();

    // The next output line without its "\n" (a "\r" would be kept), or
    // nothing when none is complete within the timeout or the output ended.
    std::optional<std::string> readLine(milliseconds timeout);
    // The next line that is not a "MESSAGE " line; the timeout covers all of them.
    std::optional<std::string> readReply(milliseconds timeout);
    // True when not a single byte of output arrives within the window.
    bool quietFor(milliseconds window);

    // Waits for the child to end; nothing if it is still running at the timeout.
    std::optional<ExitStatus> waitExit(milliseconds timeout);

    // Every line read so far, MESSAGE lines included, for failure messages.
    std::string transcript() const;

  private:
    bool fillPending(milliseconds timeout);
    bool reap(bool block);

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool outputEnded_ = false;
    std::string pending_; // read but not yet returned
    std::vector<std::string> lines_;
    std::optional<ExitStatus> exitStatus_;
};

} // namespace kestrelon::test
