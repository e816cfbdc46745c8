// In-process stand-ins for the engine's input and output: a file holding
// given lines, and the engine's output caught in a file.
#pragma once

#include <cstdio>
#include <string>

#include "core/output.h"

namespace kestrelon::test {

// A readable file with the given text, for commands that read further lines.
class LinesFile {
  public:
    explicit LinesFile(const std::string& text) : file_(std::tmpfile()) {
        std::fputs(text.c_str(), file_);
        std::rewind(file_);
    }
    ~LinesFile() { std::fclose(file_); }
    LinesFile(const LinesFile&) = delete;
    LinesFile& operator=(const LinesFile&) = delete;
    std::FILE* get() const { return file_; }
    // The rest of the file, to see where reading stopped.
    std::string rest() {
        std::string text;
        for (int c; (c = std::getc(file_)) != EOF;) text += char(c);
        return text;
    }

  private:
    std::FILE* file_;
};

// While alive, everything the engine writes goes to a file.
class CapturedOutput {
  public:
    CapturedOutput() : file_(std::tmpfile()), saved_(outputStream) { outputStream = file_; }
    ~CapturedOutput() {
        outputStream = saved_;
        std::fclose(file_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    // Everything written so far.
    std::string text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::getc(file_)) != EOF;) text += char(c);
        return text;
    }

  private:
    std::FILE* file_;
    std::FILE* saved_;
};

} // namespace kestrelon::test
