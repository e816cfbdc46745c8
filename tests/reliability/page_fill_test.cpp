// Giving a range of memory its pages ahead of use: every page of the range
// becomes resident, no byte of it changes, and nothing outside the range's
// pages is touched, however the range is cut into chunks and however many
// helpers share them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/platform.h"

namespace kestrelon::test {
namespace {

constexpr std::size_t PAGE = 4096;
constexpr std::size_t MAPPING_BYTES = std::size_t(48) << 20;

struct FillCase {
    const char* name;
    std::size_t offset; // from the start of the mapping
    std::size_t bytes;
    int helpers;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

const FillCase CASES[] = {
    {"one byte, no helper", 3 * PAGE + 17, 1, 0},
    {"a page and a bit across a page boundary", 5 * PAGE - 100, PAGE + 200, 1},
    {"eight MiB and a page, unaligned, two helpers", (1 << 20) + 123, (8 << 20) + PAGE, 2},
    {"thirty-seven MiB, four helpers", 2 * PAGE, (37 << 20) + 555, 4},
    {"more helpers than allowed", PAGE, (20 << 20), 9},
};

// One mapping per case, with small pages only, so that residency is exact
// to the page.
class PageFillTest : public ::testing::TestWithParam<FillCase> {
  protected:
    void SetUp() override {
        void* mapping = mmap(nullptr, MAPPING_BYTES, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapping, MAP_FAILED);
        base_ = static_cast<unsigned char*>(mapping);
        ASSERT_EQ(madvise(base_, MAPPING_BYTES, MADV_NOHUGEPAGE), 0);
    }
    void TearDown() override {
        if (base_) munmap(base_, MAPPING_BYTES);
    }

    std::vector<unsigned char> residency() const {
        std::vector<unsigned char> pages(MAPPING_BYTES / PAGE);
        EXPECT_EQ(mincore(base_, MAPPING_BYTES, pages.data()), 0);
        return pages;
    }

    unsigned char* base_ = nullptr;
};

TEST_P(PageFillTest, EveryPageOfTheRangeBecomesResidentAndKeepsItsBytes) {
    const FillCase& c = GetParam();
    unsigned char* begin = base_ + c.offset;
    // Some pages of the range already hold data (written, so resident); the
    // rest have never been touched.
    for (std::size_t at = 0; at < c.bytes; at += 3 * PAGE + 7) begin[at] = 0xA5;
    std::vector<unsigned char> before(begin, begin + c.bytes);

    PageFill fill;
    startPageFill(fill, begin, c.bytes, c.helpers);
    finishPageFill(fill, begin, c.bytes);
    EXPECT_TRUE(fill.done.load());

    EXPECT_EQ(std::memcmp(before.data(), begin, c.bytes), 0) << c.name << ": bytes changed";
    const std::vector<unsigned char> pages = residency();
    const std::size_t first = c.offset / PAGE, last = (c.offset + c.bytes + PAGE - 1) / PAGE;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        const bool inRange = page >= first && page < last;
        ASSERT_EQ((pages[page] & 1) != 0, inRange)
            << c.name << ": page " << page << (inRange ? " was not given" : " was touched");
    }
}

TEST_P(PageFillTest, AFinishedFillIsNotRepeated) {
    const FillCase& c = GetParam();
    unsigned char* begin = base_ + c.offset;
    PageFill fill;
    finishPageFill(fill, begin, c.bytes);
    // Given back to the system: a second fill of the same PageFill must leave
    // the pages alone rather than give them again.
    ASSERT_EQ(madvise(base_, MAPPING_BYTES, MADV_DONTNEED), 0);
    startPageFill(fill, begin, c.bytes, c.helpers);
    finishPageFill(fill, begin, c.bytes);
    for (unsigned char page : residency()) ASSERT_EQ(page & 1, 0) << c.name;
}

// "one byte, no helper" is listed as OneByteNoHelper.
std::string caseName(const ::testing::TestParamInfo<FillCase>& info) {
    std::string name;
    bool wordStart = true;
    for (const char* c = info.param.name; *c; ++c) {
        const bool alphanumeric = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        if (alphanumeric)
            name += wordStart ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = !alphanumeric;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ranges, PageFillTest, ::testing::ValuesIn(CASES), caseName);

} // namespace
} // namespace kestrelon::test
