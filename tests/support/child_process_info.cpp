/*
 * Finds a started process and measures its memory by parsing the text files under /proc. A caller
 * takes childProcesses before the start and hands that list to newChild after it; the pid found
 * then goes to the two memory readers. Nothing is kept between calls, and a process that cannot be
 * read gives an empty optional.
 */
#include "support/child_process_info.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrelon::test {

namespace {

// The parent's id from /proc/<pid>/stat. The command name in parentheses may
// hold blanks and parentheses itself, so the fields are counted from the
// last ')'.
std::optional<pid_t> parentOf(const std::string& pidText) {
    std::ifstream stat("/proc/" + pidText + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return std::nullopt;
    // For "12 (a) b) S 7" the last ')' is the one after b, so the scan below reads state S and
    // parent 7.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    char state;
    long parent;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) != 2) return std::nullopt;
    // A zombie has ended already; it is no engine to measure.
    if (state == 'Z') return std::nullopt;
    return pid_t(parent);
}

} // namespace

std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    std::error_code error;
    // With the error code, a /proc that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        // A process that ended since the listing gives nullopt here, which equals no pid, so it is
        // passed over.
        if (parentOf(name) == ::getpid()) children.push_back(pid_t(std::atol(name.c_str())));
    }
    return children;
}

std::optional<pid_t> newChild(const std::vector<pid_t>& before) {
    std::optional<pid_t> found;
    for (pid_t child : childProcesses()) {
        if (std::find(before.begin(), before.end(), child) != before.end()) continue;
        // Two new children cannot be told apart, so neither is returned.
        if (found) return std::nullopt;
        found = child;
    }
    return found;
}

std::optional<long> residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        long kib;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kib) == 1) return kib;
    }
    return std::nullopt;
}

std::optional<ResidentSplit> residentOutsideLargestMapping(pid_t pid) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    if (!smaps) return std::nullopt;
    long totalRss = 0, largestSize = -1, largestRss = 0, currentSize = 0;
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long begin, end;
        long kib;
        // A mapping's header line: "begin-end perms offset dev inode path".
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2) {
            currentSize = long((end - begin) / 1024);
        } else if (std::sscanf(line.c_str(), "Rss: %ld kB", &kib) == 1) {
            totalRss += kib;
            // The size comes from the header line read before this Rss line. Mappings of 100, 300
            // and 50 KiB with 40, 250 and 10 resident give a total of 300 and a largest of 300
            // with 250, so 50 lies outside. Of equal sizes the first is kept.
            if (currentSize > largestSize) {
                largestSize = currentSize;
                largestRss = kib;
            }
        }
    }
    // Still -1 when no Rss line was read, so there is no largest mapping to subtract.
    if (largestSize < 0) return std::nullopt;
    return ResidentSplit{totalRss - largestRss, largestSize};
}

} // namespace kestrelon::test
