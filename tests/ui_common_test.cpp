// What both windows share: the error box's text, the batched results box and
// the string list's index check.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "batched_lines.h"
#include "error_text.h"
#include "string_list.h"
#include "textsearch/errors.h"

namespace textsearch::ui {
namespace {

// The cases stand on both sides of '.' (0x2E): '-' is 0x2D and leaves the text as it is, '/' is
// 0x2F and gets the full stop. The last character alone makes the difference here, and an empty
// message stays empty.
TEST(ErrorBoxText, AppendsAFullStopAfterCharactersThatSortAfterIt) {
    const struct {
        std::u16string message, shown;
    } cases[] = {
        {u"Out of memory", u"Out of memory."},
        {u"Done.", u"Done."},
        {u"List index out of bounds (0)", u"List index out of bounds (0)"},  // ')' sorts before '.'
        {u"问题", u"问题."},
        {u"a-", u"a-"},
        {u"a/", u"a/."},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown);
}

TEST(FailureMessage, NamesEachKindOfFailure) {
    // The lambda is generic so that each failure is stored under its own type; a parameter of a
    // common base class would cut it down and shut out the plain int.
    auto messageOf = [](auto failure) { return FailureMessage(std::make_exception_ptr(failure)); };
    EXPECT_EQ(messageOf(EStringListError::IndexOutOfBounds(0)), u"List index out of bounds (0)");
    EXPECT_EQ(messageOf(std::bad_alloc()), u"Out of memory");
    // The letter outside ASCII shows that the bytes of what() are converted to text, not merely
    // widened one by one.
    EXPECT_EQ(messageOf(std::runtime_error("naïve")), u"naïve");
    EXPECT_EQ(messageOf(42), u"Unknown failure");
}

TEST(StringAt, ReadsInRangeAndFailsOutside) {
    const std::vector<std::u16string> list{u"first", u"second"};
    EXPECT_EQ(StringAt(list, 1), u"second");
    const std::vector<std::u16string> empty;
    try {
        StringAt(empty, 0);
        FAIL() << "no failure";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (0)");
    }
    EXPECT_THROW(StringAt(list, -1), EStringListError);
    EXPECT_THROW(StringAt(list, 2), EStringListError);
}

// A box that records what reaches it.
class RecordingBox : public BatchedLines {
public:
    // A visible mark between lines in place of a line end lets the tests see where lines were
    // joined.
    RecordingBox() : BatchedLines(u"|") {}
    std::vector<std::u16string> batches;
    int clears = 0;

protected:
    void ClearBox() override { ++clears; }
    void AppendToBox(const std::u16string& lines) override { batches.push_back(lines); }
};

TEST(BatchedLines, EveryLineReachesTheBoxOnceInOrder) {
    // The counts lie around the batch size of 4096: none, one, just under, exactly full, one over,
    // and several batches.
    for (const int lines : {0, 1, 4095, 4096, 4097, 10000}) {
        RecordingBox box;
        box.Clear();
        for (int i = 0; i < lines; ++i) box.Append(std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
        box.Flush();
        box.Flush();  // a second flush adds nothing
        std::u16string all;
        for (const auto& batch : box.batches) {
            ASSERT_FALSE(batch.empty());
            // The mark is put back only between batches, so a batch that began or ended with one
            // would double it and fail the comparison.
            if (!all.empty()) all += u'|';
            all += batch;
        }
        std::u16string expected;
        for (int i = 0; i < lines; ++i) {
            if (i > 0) expected += u'|';
            expected += static_cast<char16_t>(u'a' + i % 26);
        }
        EXPECT_EQ(all, expected) << lines << " lines";
        // The division rounds up: 4096 lines give 8191 / 4096 = 1 batch, 4097 give 8192 / 4096 =
        // 2, and none give 0.
        EXPECT_EQ(box.batches.size(), static_cast<std::size_t>((lines + 4095) / 4096)) << lines << " lines";
        EXPECT_EQ(box.clears, 1);
    }
}

TEST(BatchedLines, ClearDropsTheLinesNotYetInTheBox) {
    RecordingBox box;
    box.Append(u"old");
    box.Clear();
    box.Append(u"new");
    box.Flush();
    EXPECT_EQ(box.batches, std::vector<std::u16string>{u"new"});
}

}  // namespace
}  // namespace textsearch::ui
