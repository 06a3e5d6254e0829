#include "core/shell/list_entries.h"

#include <gtest/gtest.h>

#include "core/conversion/message_output.h"
#include "core/shell/closing_saves.h"
#include "core/shell/repeat_filter.h"
#include "core/storage/data_files.h"
#include "temp_folder.h"

namespace boardcast {
namespace {

std::string fakeTime(std::int64_t seconds) {
    return "t" + std::to_string(seconds);
}

PostDetails details(std::string title, std::int64_t checkedAt, std::int64_t grewAt,
                    std::string latestPage) {
    PostDetails d;
    d.title = std::move(title);
    d.checkedAt = checkedAt;
    d.grewAt = grewAt;
    d.latestPage = std::move(latestPage);
    return d;
}

TEST(ListEntries, AWatchedPostTellsItsTimesPagesAndFailures) {
    const std::string address = "http://me:secret@f.example/t/1";
    struct Row {
        const char* name;
        PostDetails details;
        std::optional<MeasureFailure> failure;
        bool fellBack;
        ListEntry expected;
    };
    const std::string hidden = "http://me:***@f.example/t/1";
    const Row rows[] = {
        {"new", {}, {}, false, {hidden, hidden + "\nNot checked yet"}},
        {"titled and checked",
         details("Widgets", 5, 7, ""),
         {},
         false,
         {"Widgets", hidden + "\nLast checked: t5\nLast grew: t7"}},
        {"on a later page, fell back",
         details("", 5, 0, "http://f.example/t/1?page=3"),
         {},
         true,
         {hidden, hidden +
                      "\nLast checked: t5\nLatest page: http://f.example/t/1?page=3\nThe latest "
                      "page could not be fetched; the post's own page was checked instead."}},
        {"unreachable",
         {},
         MeasureFailure("Connection refused"),
         false,
         {hidden, hidden + "\nNot checked yet\nCould not be fetched: Connection refused", true}},
        {"a bot wall",
         {},
         MeasureFailure("a bot challenge", FailureKind::Challenge),
         false,
         {hidden, hidden + "\nNot checked yet\nNot the thread: a bot challenge", true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WatchList posts;
        posts.append(address);
        posts.details(address) = row.details;
        PostMarks marks;
        marks.noteOutcome(address, row.failure ? &*row.failure : nullptr);
        marks.noteFallBack(address, row.fellBack);
        const ListEntry entry = watchedPostEntry(posts, address, marks, fakeTime);
        EXPECT_EQ(entry.text, row.expected.text);
        EXPECT_EQ(entry.tip, row.expected.tip);
        EXPECT_EQ(entry.marked, row.expected.marked);
    }
}

TEST(ListEntries, MarksLastUntilThePostIsFetchedAgain) {
    PostMarks marks;
    const MeasureFailure refused("Connection refused");
    marks.noteOutcome("http://a/", &refused);
    marks.noteFallBack("http://a/", true);
    ASSERT_NE(marks.failureOf("http://a/"), nullptr);
    marks.noteOutcome("http://a/", nullptr);
    marks.noteFallBack("http://a/", false);
    EXPECT_EQ(marks.failureOf("http://a/"), nullptr);
    EXPECT_FALSE(marks.fellBack("http://a/"));
}

TEST(ListEntries, AForumShowsItsNameElseItsAddressWithoutThePassword) {
    ForumAccounts forums;
    forums.addCurrentForum("http://me:pw@f.example/");
    forums.addCurrentForum("http://g.example/");
    forums.setName("http://g.example/", "Gadgets");
    const ListEntry unnamed = forumEntry(forums, forums.at(0));
    EXPECT_EQ(unnamed.text, "http://me:***@f.example/");
    EXPECT_EQ(unnamed.tip, "http://me:***@f.example/");
    EXPECT_EQ(forumEntry(forums, forums.at(1)).text, "Gadgets");

    struct Row {
        const char* edited;
        const char* kept;
    };
    for (const Row& row : {Row{"", ""}, Row{"http://me:pw@f.example/", ""},
                           Row{"http://me:***@f.example/", ""}, Row{"Fido's", "Fido's"}}) {
        EXPECT_EQ(editedForumName("http://me:pw@f.example/", row.edited), row.kept) << row.edited;
    }
}

TEST(RepeatFilter, TheSameFailureIsShownOnceAMinute) {
    RepeatFilter boxes;
    struct Row {
        const char* text;
        std::int64_t atMs;
        bool shown;
    };
    for (const Row& row : {Row{"disk full", 0, true}, Row{"disk full", 59'999, false},
                           Row{"read-only", 59'999, true}, Row{"disk full", 60'000, true},
                           Row{"disk full", 100'000, false}, Row{"disk full", 120'000, true}}) {
        EXPECT_EQ(boxes.shouldShow(row.text, row.atMs), row.shown) << row.text << " " << row.atMs;
    }
}

TEST(ClosingSaves, EverythingIsWrittenAndEachFailureIsReturned) {
    testing_support::TempFolder dir;
    ASSERT_TRUE(prepareAppFolder(dir.path()));
    ProgramLists lists = loadProgramLists(dir.path()).lists;
    lists.posts.append("http://a/1");
    MemorySettingsStore settings;
    EXPECT_TRUE(
        saveAtClose(dir.path(), lists, false, settings, {"Hi\r\nthere", 1, "html"}).empty());
    EXPECT_EQ(restoredMessage(settings), "Hi\r\nthere");
    EXPECT_EQ(restoredChooserIndex(settings, {"text", "html"}), 1);
    EXPECT_EQ(loadProgramLists(dir.path()).lists.posts.count(), 1);

    // Lists that cannot be written are reported; the message is kept all the same.
    const std::vector<Error> failures =
        saveAtClose(dir.file("posts.txt"), lists, false, settings, {"Bye", 0, "text"});
    EXPECT_FALSE(failures.empty());
    EXPECT_EQ(restoredMessage(settings), "Bye");
}

}  // namespace
}  // namespace boardcast
