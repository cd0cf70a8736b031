// The boundary's profile operations on the user profile: sizes, key-name lists and texts cut
// to fit a caller's buffer, integers, writes and deletes, two threads, a damaged database.
#include "boundary/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arvos/host.h"
#include "tests/support/temp_host.h"

namespace {

using testing_support::Watchdog;

using namespace std::string_literals;
using Names = std::vector<std::string>;


// Fills callers' buffers, so bytes written past what an operation reports show.
constexpr char kMark = '\x7f';

// Store() reaches the host's profile directly, so the tests can compare what the boundary
// functions wrote with what the host holds, and prepare or clear entries without the function
// under test.
class ProfileBoundary : public testing_support::TempHost {
 protected:
  // Asks TheHost() at every call, so no reference is kept across a ResetHost().
  static arvos::Profile& Store() { return arvos::TheHost().UserProfile(); }
};

// A null key asks for the size of the application's key-name list instead of a value. Names are
// matched byte for byte, so "text" does not find "Text".
TEST_F(ProfileBoundary, QuerySizeGivesValueOrKeyListSize) {
  ASSERT_TRUE(ProfileWriteString(UserProfile, "App", "Text", "abc"));
  // The length has to be given: the data has a zero in the middle, and read as a text it would end
  // after one byte.
  ASSERT_TRUE(ProfileWriteData(UserProfile, "App", "Raw", "\x01\0\x02", 3));
  ASSERT_TRUE(ProfileWriteData(UserProfile, "App", "Empty", "", 0));

  struct Case {
    const char* what;
    ProfileHandle handle;
    const char* app;
    const char* key;
    // Without a value the query must return false, and what it leaves in the size is not checked.
    std::optional<std::uint32_t> size;
  };
  // The list's size counts each name with its zero and then one closing zero: "Text" 5, "Raw" 4
  // and "Empty" 6, plus 1, make 16.
  const Case cases[] = {
      {"a text counts its zero", UserProfile, "App", "Text", 4},
      {"data counts its length", UserProfile, "App", "Raw", 3},
      {"an empty value is there, of size 0", UserProfile, "App", "Empty", 0},
      {"the key-name list", UserProfile, "App", nullptr, 5 + 4 + 6 + 1},
      {"absent key", UserProfile, "App", "Missing", std::nullopt},
      {"key in another case", UserProfile, "App", "text", std::nullopt},
      {"absent application", UserProfile, "Other", "Text", std::nullopt},
      {"list of an absent application", UserProfile, "Other", nullptr, std::nullopt},
      {"list of the application in another case", UserProfile, "APP", nullptr, std::nullopt},
      {"no application", UserProfile, nullptr, "Text", std::nullopt},
      {"a handle that is not the user profile", UserProfile + 1, "App", "Text", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects this number, so a query that returns true without setting the size fails the
    // comparison.
    std::uint32_t size = 12345;
    EXPECT_EQ(ProfileQuerySize(c.handle, c.app, c.key, &size), c.size.has_value());
    if (c.size) {
      EXPECT_EQ(size, *c.size);
    }
  }
  // The value is there, but without a place for the size the query fails.
  EXPECT_FALSE(ProfileQuerySize(UserProfile, "App", "Text", nullptr));
}

// The keys are written in an order that is not alphabetical, and full_ expects them in just that
// order: the list follows the writing, not the names.
class KeyList : public ProfileBoundary {
 protected:
  void SetUp() override {
    ProfileBoundary::SetUp();
    for (const char* key : {"one", "three", "fifteen"}) ASSERT_TRUE(ProfileWriteString(UserProfile, "App", key, "v"));
  }
  // The `s` suffix keeps the zeros inside, where a plain C string would end at "one". The last two
  // zeros are the end of "fifteen" and the closing zero: 4 + 6 + 8 + 1 = 19 bytes.
  const std::string full_ = "one\0three\0fifteen\0\0"s;
};

// A name goes in only if it, its zero and the closing zero all fit; it is never cut. With size 18
// the three names would take exactly 18 bytes and leave no room for the closing zero, so "fifteen"
// is dropped and 11 bytes are returned. With size 4 even "one" is dropped and only the closing
// zero is written. The returned count includes that zero.
TEST_F(KeyList, BufferGetsTheWholeNamesThatFitThenTheClosingZero) {
  struct Case {
    const char* what;
    std::uint32_t size;
    std::string expected;
  };
  const Case cases[] = {
      {"room to spare", 64, full_},
      {"exactly the list", 19, full_},
      {"one byte short: the last name stays out", 18, "one\0three\0\0"s},
      {"exactly two names", 11, "one\0three\0\0"s},
      {"one byte short of two names", 10, "one\0\0"s},
      {"exactly one name", 5, "one\0\0"s},
      {"a name without room for the closing zero", 4, "\0"s},
      {"room for the closing zero only", 1, "\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 16 bytes beyond the size told to the operation belong to the string, so an overrun is
    // seen as a changed mark instead of damaging other memory.
    std::string buffer(c.size + 16, kMark);
    std::uint32_t written = ProfileQueryString(UserProfile, "App", nullptr, nullptr, buffer.data(), c.size);
    ASSERT_EQ(written, c.expected.size());
    EXPECT_EQ(buffer.substr(0, written), c.expected);
    // Everything from the returned count onward must still be marks, including the part of the
    // caller's room that was not needed: for size 18 these are bytes 11 to 33.
    EXPECT_EQ(buffer.find_first_not_of(kMark, written), std::string::npos) << "written past the list";
  }
}

// A key list has no default: the text that would replace a missing value is ignored when the key
// is null, and the result is 0 bytes, not even a closing zero counted.
TEST_F(KeyList, NothingWhenThereIsNoRoomOrNoApplication) {
  struct Case {
    const char* what;
    const char* app;
    const char* defaultText;
    bool buffer;
    std::uint32_t size;
  };
  const Case cases[] = {
      {"size 0", "App", nullptr, true, 0},
      {"no buffer", "App", nullptr, false, 64},
      {"absent application", "Other", nullptr, true, 64},
      {"absent application, with a default text", "Other", "default", true, 64},
      {"application in another case", "app", nullptr, true, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string buffer(64, kMark);
    EXPECT_EQ(ProfileQueryString(UserProfile, c.app, nullptr, c.defaultText, c.buffer ? buffer.data() : nullptr, c.size),
              0u);
    // Only size 0 promises an untouched buffer here; for the other cases just the returned 0 is
    // checked.
    if (c.size == 0) {
      EXPECT_EQ(buffer, std::string(64, kMark)) << "written into a buffer of size 0";
    }
  }
}

// A value is cut to size - 1 bytes and always gets its zero, which the returned count includes.
// "hello" in 5 bytes becomes "hell" and a zero, so 5 is returned; the caller cannot tell from the
// count alone that something was cut. The default goes through the same cut, as "fallback" in 4
// bytes gives "fal".
TEST_F(ProfileBoundary, QueryStringGivesTheValueAsTextCutToFit) {
  ASSERT_TRUE(ProfileWriteString(UserProfile, "App", "Greeting", "hello"));
  ASSERT_TRUE(ProfileWriteData(UserProfile, "App", "Raw", "raw", 3));

  struct Case {
    const char* what;
    const char* app;
    const char* key;
    const char* defaultText;
    std::uint32_t size;
    std::optional<std::string> expected;  // none: the operation returns 0
  };
  const Case cases[] = {
      {"room to spare", "App", "Greeting", nullptr, 64, "hello\0"s},
      {"exactly the text and its zero", "App", "Greeting", nullptr, 6, "hello\0"s},
      {"one byte short", "App", "Greeting", nullptr, 5, "hell\0"s},
      {"room for the zero only", "App", "Greeting", nullptr, 1, "\0"s},
      {"data written without a zero gets one", "App", "Raw", nullptr, 64, "raw\0"s},
      {"the value wins over the default", "App", "Greeting", "fallback", 64, "hello\0"s},
      {"absent key: the default", "App", "Missing", "fallback", 64, "fallback\0"s},
      {"the default cut to fit", "App", "Missing", "fallback", 4, "fal\0"s},
      {"an empty default", "App", "Missing", "", 64, "\0"s},
      {"key in another case: the default", "App", "greeting", "fallback", 64, "fallback\0"s},
      {"absent application: the default", "Other", "Greeting", "fallback", 64, "fallback\0"s},
      {"absent key and no default", "App", "Missing", nullptr, 64, std::nullopt},
      {"size 0", "App", "Greeting", "fallback", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string buffer(c.size + 16, kMark);
    std::uint32_t written = ProfileQueryString(UserProfile, c.app, c.key, c.defaultText, buffer.data(), c.size);
    // Turning none into an empty string loses nothing, because each text a case expects holds at
    // least its zero.
    std::string expected = c.expected.value_or("");
    ASSERT_EQ(written, expected.size());
    EXPECT_EQ(buffer.substr(0, written), expected);
    // When nothing is returned the search starts at 0, so the whole buffer has to be untouched.
    EXPECT_EQ(buffer.find_first_not_of(kMark, written), std::string::npos) << "written past the text";
  }
  // The key exists, so the 0 comes from the missing buffer alone.
  EXPECT_EQ(ProfileQueryString(UserProfile, "App", "Greeting", nullptr, nullptr, 64), 0u);
}

// The number is read after leading blanks and at most one sign, up to the first character that is
// not a digit. Numbers beyond 32 bits stop at the nearest limit instead of wrapping: 2147483648
// gives 2147483647. The default is returned only when no digit follows directly, so "12abc" gives
// 12 but "- 5" the default.
TEST_F(ProfileBoundary, QueryIntReadsTheDecimalAtTheStartClamped) {
  // Differs from every number the table can read, so a default is never mistaken for a parsed
  // value.
  constexpr std::int32_t kDefault = 777;
  struct Case {
    const char* what;
    std::string stored;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"plain", "42", 42},
      {"zero", "0", 0},
      {"minus zero", "-0", 0},
      {"leading zeros", "007", 7},
      {"blanks and a minus", " \t -17", -17},
      {"plus sign", "+8", 8},
      {"digits then letters", "12abc", 12},
      {"digits then a blank and more digits", "12 34", 12},
      {"the largest", "2147483647", INT32_MAX},
      {"one past the largest", "2147483648", INT32_MAX},
      {"far past the largest", "99999999999999999999999", INT32_MAX},
      {"the smallest", "-2147483648", INT32_MIN},
      {"one below the smallest", "-2147483649", INT32_MIN},
      {"far below the smallest", "-99999999999999999999999", INT32_MIN},
      {"letters", "abc", kDefault},
      {"empty", "", kDefault},
      {"blanks only", "   ", kDefault},
      {"a sign only", "-", kDefault},
      {"two signs", "--5", kDefault},
      {"a blank after the sign", "- 5", kDefault},
      {"a letter before the digits", "x1", kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same answer for a text written with its zero and for bare data.
    ASSERT_TRUE(ProfileWriteString(UserProfile, "App", "Text", c.stored.c_str()));
    // Bare data has no zero at its end, so the reading must stop at the stored length; for the
    // empty case this stores a value of 0 bytes.
    ASSERT_TRUE(ProfileWriteData(UserProfile, "App", "Data", c.stored.data(),
                                 static_cast<std::uint32_t>(c.stored.size())));
    EXPECT_EQ(ProfileQueryInt(UserProfile, "App", "Text", kDefault), c.expected);
    EXPECT_EQ(ProfileQueryInt(UserProfile, "App", "Data", kDefault), c.expected);
  }
  EXPECT_EQ(ProfileQueryInt(UserProfile, "App", "Missing", kDefault), kDefault);
  EXPECT_EQ(ProfileQueryInt(UserProfile, "Other", "Text", kDefault), kDefault);
}

// Each write is checked twice, by the bytes the host holds and by the size the boundary answers,
// so that the two cannot drift apart.
TEST_F(ProfileBoundary, WritesStoreExactlyTheGivenBytes) {
  const Names fresh = Store().Applications();  // a new host records some of its own
  struct Case {
    const char* what;
    std::function<bool()> write;
    std::string stored;
  };
  // One key written over and over: each value replaces the last, also a longer one.
  const Case cases[] = {
      {"a text with its zero", [] { return ProfileWriteString(UserProfile, "App", "Key", "hello"); }, "hello\0"s},
      {"an empty text is its zero", [] { return ProfileWriteString(UserProfile, "App", "Key", ""); }, "\0"s},
      {"data with zeros inside",
       [] { return ProfileWriteData(UserProfile, "App", "Key", "a\0b\0c", 5); }, "a\0b\0c"s},
      {"only `length` bytes of a longer buffer",
       [] { return ProfileWriteData(UserProfile, "App", "Key", "abcdef", 3); }, "abc"},
      {"length 0 is an empty value", [] { return ProfileWriteData(UserProfile, "App", "Key", "x", 0); }, ""},
      {"bytes above 127", [] { return ProfileWriteData(UserProfile, "App", "Key", "\xFF\x80", 2); }, "\xFF\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.write());
    EXPECT_EQ(Store().ReadValue("App", "Key"), c.stored);
    std::uint32_t size = 0;
    EXPECT_TRUE(ProfileQuerySize(UserProfile, "App", "Key", &size));
    // For a text this includes the zero, so "hello" is 6 bytes and an empty text 1, while data of
    // length 0 is 0 bytes.
    EXPECT_EQ(size, c.stored.size());
  }
  // After all the writes the key is listed once: a replaced value leaves no second entry.
  EXPECT_EQ(Store().KeyNames("App"), Names{"Key"});

  // Without an application there is nowhere to store, so both kinds of write are refused.
  EXPECT_FALSE(ProfileWriteString(UserProfile, nullptr, "Key", "v"));
  EXPECT_FALSE(ProfileWriteData(UserProfile, nullptr, "Key", "v", 1));
  // A name used nowhere else, so that an application created in spite of the refusal would show in
  // the comparison below.
  EXPECT_FALSE(ProfileWriteString(UserProfile + 1, "Elsewhere", "Key", "v"));
  Names expected = fresh;
  // Applications are listed in the order they were first written, so the new one comes last.
  expected.push_back("App");
  EXPECT_EQ(Store().Applications(), expected);
}

// A null key deletes the whole application, whatever data is passed with it; null data with a key
// deletes that key only. The result tells whether something was there to delete, so an absent name
// gives false and changes nothing. A name in another case counts as absent.
TEST_F(ProfileBoundary, NoneDeletesAndFalseWhenNothingToDelete) {
  struct Case {
    const char* what;
    std::function<bool()> remove;
    bool removes;      // true: removes once, then has nothing left to remove
    Names keysLeft;    // of "App"
  };
  const Names both{"k1", "k2"};
  const Case cases[] = {
      {"data none deletes the key", [] { return ProfileWriteData(UserProfile, "App", "k1", nullptr, 0); }, true,
       {"k2"}},
      {"data none deletes the key whatever the length",
       [] { return ProfileWriteData(UserProfile, "App", "k1", nullptr, 5); }, true, {"k2"}},
      {"text none deletes the key", [] { return ProfileWriteString(UserProfile, "App", "k1", nullptr); }, true,
       {"k2"}},
      {"key none deletes the application", [] { return ProfileWriteData(UserProfile, "App", nullptr, "x", 1); },
       true, {}},
      {"key and data none delete the application",
       [] { return ProfileWriteData(UserProfile, "App", nullptr, nullptr, 0); }, true, {}},
      {"key none of a text deletes the application",
       [] { return ProfileWriteString(UserProfile, "App", nullptr, "x"); }, true, {}},
      {"absent key", [] { return ProfileWriteData(UserProfile, "App", "k3", nullptr, 0); }, false, both},
      {"key in another case", [] { return ProfileWriteString(UserProfile, "App", "K1", nullptr); }, false, both},
      {"absent application", [] { return ProfileWriteData(UserProfile, "Absent", nullptr, nullptr, 0); }, false,
       both},
      {"application in another case", [] { return ProfileWriteString(UserProfile, "app", nullptr, nullptr); },
       false, both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is built anew for each case, because the one before may have deleted a key or all
    // of "App". The results are ignored since the applications may not exist yet.
    Store().DeleteApplication("App");
    Store().DeleteApplication("Other");
    for (const char* key : {"k1", "k2"}) ASSERT_TRUE(ProfileWriteString(UserProfile, "App", key, "v"));
    // Shares the key name "k1" with "App", so a delete that looked at the key name alone would be
    // noticed.
    ASSERT_TRUE(ProfileWriteString(UserProfile, "Other", "k1", "v"));

    // The write itself is the delete, so each call of `remove` acts again on the state the last
    // one left.
    EXPECT_EQ(c.remove(), c.removes);
    EXPECT_FALSE(c.remove()) << "the second time there is nothing to delete";
    EXPECT_EQ(Store().KeyNames("App"), c.keysLeft);
    EXPECT_EQ(Store().KeyNames("Other"), Names{"k1"});
  }
}

// Both writers add keys to the same application at once; afterwards every value is read back and
// the list's size is compared with the sum of the names.
TEST_F(ProfileBoundary, TwoThreadsWritingAtOnceLoseNothing) {
  Watchdog watchdog(110);
  constexpr int kKeys = 500;
  // The writer's letter leads the name, as in "a12", so the two threads never write the same key.
  auto key = [](char writer, int i) { return writer + std::to_string(i); };
  std::latch start(2);
  auto write = [&](char writer, bool* ok) {
    // Each thread waits for the other here, so the loops overlap instead of one finishing before
    // the other has started.
    start.arrive_and_wait();
    // The write stands before `&& *ok`, so one failed write is remembered but does not stop the
    // rest. Each thread has a flag of its own, read only after the joins.
    for (int i = 0; i < kKeys; ++i)
      *ok = ProfileWriteString(UserProfile, "Threads", key(writer, i).c_str(), std::to_string(i).c_str()) && *ok;
  };
  bool okA = true, okB = true;
  std::thread a(write, 'a', &okA), b(write, 'b', &okB);
  a.join();
  b.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);

  // The 1 is the list's closing zero. Each writer adds 10 names of 2 characters, 90 of 3 and 400
  // of 4, each with its zero: 30 + 360 + 2000 = 2390, so the list is 4781 bytes.
  std::uint32_t listSize = 1;
  for (char writer : {'a', 'b'})
    for (int i = 0; i < kKeys; ++i) {
      listSize += static_cast<std::uint32_t>(key(writer, i).size() + 1);
      // The default -1 is never written, so a lost key cannot pass for a stored value.
      EXPECT_EQ(ProfileQueryInt(UserProfile, "Threads", key(writer, i).c_str(), -1), i) << key(writer, i);
    }
  std::uint32_t size = 0;
  EXPECT_TRUE(ProfileQuerySize(UserProfile, "Threads", nullptr, &size));
  // The values alone would not show a name listed twice; the exact size does.
  EXPECT_EQ(size, listSize);
}

// To the caller a damaged database looks like an empty one that refuses writes: queries give 0 or
// the default, writes and deletes give false. Only the report on stderr tells the difference, so
// it has to name the file.
TEST_F(ProfileBoundary, DamagedDatabaseFailsEveryOperation) {
  const std::string path = root_ + "/profile.db";
  const std::string garbage = "not a database at all\n";
  WriteFile(path, garbage);

  testing::internal::CaptureStderr();
  std::uint32_t size = 99;
  EXPECT_FALSE(ProfileQuerySize(UserProfile, "App", nullptr, &size));
  EXPECT_FALSE(ProfileWriteString(UserProfile, "App", "Key", "v"));
  EXPECT_FALSE(ProfileWriteData(UserProfile, "App", "Key", "v", 1));
  EXPECT_FALSE(ProfileWriteData(UserProfile, "App", "Key", nullptr, 0));
  EXPECT_FALSE(ProfileWriteString(UserProfile, "App", nullptr, nullptr));
  char buffer[16];
  EXPECT_EQ(ProfileQueryString(UserProfile, "App", nullptr, nullptr, buffer, sizeof buffer), 0u);
  EXPECT_EQ(ProfileQueryInt(UserProfile, "App", "Key", -3), -3);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(path), std::string::npos) << errors;

  // The host is ended before the file is read, so a write it put off until then would show as
  // well. The damaged file must stay as it was, neither repaired nor replaced by a new database.
  arvos::ResetHost();
  EXPECT_EQ(ReadFile(path), garbage);
}

}  // namespace
