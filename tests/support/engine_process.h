// Drives the engine binary as a manager would: a child process on pipes,
// lines written to its standard input, its standard output read line by line
// with timeouts. POSIX only; a Windows build is driven through wine by naming
// a whole command line (see ENGINE_COMMAND_VARIABLE).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon::test {

using std::chrono::milliseconds;

// When set and not blank, this environment variable replaces the engine built
// with the tests (KESTRELON_BINARY) wherever an EngineProcess would start it:
// a command line split on blanks, such as
// "/usr/lib/wine/wine64 /path/pbrain-kestrelon.exe". Arguments follow it.
inline constexpr const char* ENGINE_COMMAND_VARIABLE = "KESTRELON_ENGINE_COMMAND";

// A command line split on blanks (spaces and tabs); no quoting.
std::vector<std::string> splitCommand(const std::string& command);

// How the engine ends its output lines: "\n", or "\r\n" from a Windows build,
// whose standard output is in text mode.
enum class LineEnd { Lf, CrLf };

// CrLf when a word of the command names a Windows executable (ends in ".exe",
// in any case), else Lf.
LineEnd lineEndOf(const std::vector<std::string>& command);

// How the child ended: exited with a status, or killed by a signal.
struct ExitStatus {
    bool exited = false;
    int code = -1;  // the exit status when exited
    int signal = 0; // the signal when killed
};

// The lines of a reply read up to and including its last; `complete` is false
// when a line did not arrive in time (the lines are then those read so far).
struct LinesRead {
    std::vector<std::string> lines;
    bool complete = false;
};

// Whether the line ends a move request's output: neither a MESSAGE line nor
// the K-best list, so the move answer itself.
bool endsMoveRequest(const std::string& line);

class EngineProcess {
  public:
    // Starts the engine built with the tests (KESTRELON_BINARY), or the
    // command named by ENGINE_COMMAND_VARIABLE with lineEndOf its words.
    EngineProcess();
    // The same for a binary equal to KESTRELON_BINARY; any other binary is
    // started as it is. The arguments follow the binary or the command.
    EngineProcess(const std::string& binary, const std::vector<std::string>& arguments);
    // Starts command[0] (looked up on PATH when it has no slash) with the
    // rest as its arguments, whatever the environment says.
    EngineProcess(const std::vector<std::string>& command, LineEnd lineEnd);
    // Closes the child's input, gives it a moment to exit, then kills it.
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The child's process id (-1 if it did not start).
    pid_t pid() const { return pid_; }

    // Writes the line and a "\n". False when the child no longer reads.
    bool send(std::string_view line);
    // Writes exactly these bytes (for CRLF endings, partial lines, ...).
    bool sendRaw(std::string_view bytes);
    // Ends the child's standard input.
    void closeInput();

    // The next output line without its "\n", or nothing when none is
    // complete within the timeout or the output ended. With LineEnd::Lf a
    // "\r" before the "\n" is kept (it would be a fault of the engine); with
    // LineEnd::CrLf exactly one is taken off as part of the line end.
    std::optional<std::string> readLine(milliseconds timeout);
    // The next line that is not a "MESSAGE " line; the timeout covers all of them.
    std::optional<std::string> readReply(milliseconds timeout);
    // The lines up to and including the first that isLast accepts, each
    // within the timeout.
    LinesRead readLinesThrough(const std::function<bool(const std::string&)>& isLast,
                               milliseconds timeout);
    // True when not a single byte of output arrives within the window.
    bool quietFor(milliseconds window);

    // Waits for the child to end; nothing if it is still running at the timeout.
    std::optional<ExitStatus> waitExit(milliseconds timeout);

    // Every line read so far, MESSAGE lines included, for failure messages.
    std::string transcript() const;

  private:
    void spawn(const std::vector<std::string>& command, bool searchPath);
    bool fillPending(milliseconds timeout);
    bool reap(bool block);

    LineEnd lineEnd_ = LineEnd::Lf;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool outputEnded_ = false;
    std::string pending_; // read but not yet returned
    std::vector<std::string> lines_;
    std::optional<ExitStatus> exitStatus_;
};

} // namespace kestrelon::test
