// The process runner of the plug-in libraries with real child processes.
#include "aiplugins/common/process_runner.h"
#include "aiplugins/common/text_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

using namespace bvx::plug;

namespace
{

// Runs real child processes through RunProcess and checks what comes back: exit state, captured
// text, environment, killing by job name and the time limit. A TCaptured gathers the text; while a
// job runs in another thread its mutex guards the strings and the counter, and once the run has
// returned the tests read them without it. Options builds the callbacks that fill it, and
// WaitForPid polls it for the first line, which the scripts print with echo $$. The last test
// needs no process: it drives the UTF-8 decoding directly, with a carry string kept between the
// pieces.
struct TCaptured {
    std::mutex Lock;
    std::u16string Out, Err;
    int Pieces = 0;
};

// The callbacks keep a reference to C, so C must outlive the run that uses the returned options.
TRunOptions Options(std::vector<std::string> Argv, TCaptured &C, std::string Job = {})
{
    TRunOptions o;
    o.Argv = std::move(Argv);
    o.JobName = std::move(Job);
    o.OnOutput = [&C](const std::u16string &P) {
        std::lock_guard lock(C.Lock);
        C.Out += P;
        // Counts deliveries of standard output, not characters, so a test can tell one large piece
        // from many and no call from an empty one.
        ++C.Pieces;
    };
    o.OnError = [&C](const std::u16string &P) {
        std::lock_guard lock(C.Lock);
        C.Err += P;
    };
    return o;
}

// Waits until the child printed its process id (the id of its group).
int WaitForPid(TCaptured &C)
{
    // Up to 1000 rounds of 10 ms, so about ten seconds; 0 means that no line came.
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard lock(C.Lock);
            // The number counts only once its newline is there, since a piece may end inside it:
            // "12" of "1234\n" would name a wrong group.
            const size_t eol = C.Out.find(u'\n');
            if (eol != std::u16string::npos)
                return std::stoi(ToUtf8(C.Out.substr(0, eol)));
        }
        // The lock is released before the sleep; otherwise the callback could hardly get in to add
        // the text awaited here.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

} // namespace

TEST(ProcessRunner, ExitCodesStartFailuresAndOutput)
{
    struct TCase {
        const char *Why;
        std::vector<std::string> Argv;
        bool Ok;
        std::string Message; // start of the error message
        std::u16string Out, Err;
    };
    const TCase cases[] = {
        {"quiet success", {"/bin/true"}, true, "", u"", u""},
        {"exit 3",
         {"/bin/sh", "-c", "exit 3"},
         false,
         "Child process completed with ExitCode 3",
         u"",
         u""},
        {"missing program",
         {"/nonexistent/program"},
         false,
         "[CreateProcess failed] No such file or directory",
         u"",
         u""},
        {"both streams", {"/bin/sh", "-c", "printf out; printf err >&2"}, true, "", u"out", u"err"},
        // UTF-8 of the child is read as such; no shell takes the argument apart.
        {"arguments as given", {"/bin/echo", "a b; $HOME 'ü'"}, true, "", u"a b; $HOME 'ü'\n", u""},
    };
    for (const TCase &c : cases) {
        TCaptured cap;
        const TRunResult r = RunProcess(Options(c.Argv, cap));
        EXPECT_EQ(r.Ok, c.Ok) << c.Why;
        // Only the start is compared. With an empty Message both sides are empty, so the
        // successful cases say nothing about the error text.
        EXPECT_EQ(r.ErrorMessage.substr(0, c.Message.size()), c.Message)
            << c.Why << ": " << r.ErrorMessage;
        EXPECT_EQ(cap.Out, c.Out) << c.Why;
        EXPECT_EQ(cap.Err, c.Err) << c.Why;
    }
    TCaptured none;
    EXPECT_TRUE(RunProcess(Options({"/bin/true"}, none)).Ok);
    // Comparing text cannot show this: a silent child must cause no callback, not even one with an
    // empty string.
    EXPECT_EQ(none.Pieces, 0);
}

TEST(ProcessRunner, OutputLargerThanAPipeArrivesWhole)
{
    TCaptured cap;
    // Each turn prints its number padded with zeros to 63 digits and an x, 64 characters; 16384
    // turns give 1048576.
    const TRunResult r = RunProcess(Options(
        {"/bin/sh", "-c", "i=0; while [ $i -lt 16384 ]; do printf '%063dx' $i; i=$((i+1)); done"},
        cap));
    ASSERT_TRUE(r.Ok) << r.ErrorMessage;
    ASSERT_EQ(cap.Out.size(), 1048576u);
    EXPECT_GT(cap.Pieces, 1);
    // A lost or doubled character would shift the x of the records after it. The last record is
    // also read in full: 58 zeros, the five digits 16383 and x.
    for (size_t i = 0; i < 16384; ++i)
        ASSERT_EQ(cap.Out[i * 64 + 63], u'x') << i;
    EXPECT_EQ(cap.Out.substr(16383 * 64, 64), FromUtf8(std::string(58, '0') + "16383x"));
}

TEST(ProcessRunner, TheEnvironmentHasOwnVariablesOverInheritedOnes)
{
    ::setenv("BVX_RUNNER_INHERITED", "parent", 1);
    ::setenv("BVX_RUNNER_OWN", "parent", 1);
    TCaptured cap;
    TRunOptions o =
        Options({"/bin/sh", "-c",
                 "echo $BVX_RUNNER_INHERITED $BVX_RUNNER_OWN $PYTHONIOENCODING $PYTHONUNBUFFERED"},
                cap);
    o.Environment = {"BVX_RUNNER_OWN=own"};
    ASSERT_TRUE(RunProcess(o).Ok);
    // The test sets neither Python variable, so utf-8 and 1 are expected from the runner.
    EXPECT_EQ(cap.Out, u"parent own utf-8 1\n");
}

TEST(ProcessRunner, NamedJobsAreKilledOneByOneWithAllTheyStarted)
{
    EXPECT_FALSE(KillProcess("NO_SUCH_JOB"));
    // Declared before the futures on purpose: a future from std::async waits for its task when
    // destroyed, so after an early ASSERT the runs end before the captures they write to are gone.
    TCaptured a, b;
    // Job A ignores SIGTERM itself: it is ended by SIGKILL after the grace time.
    auto jobA = std::async(std::launch::async, [&] {
        // An ignored signal stays ignored in the programs a shell starts, so the two sleeps
        // outlast SIGTERM as well.
        return RunProcess(Options(
            {"/bin/sh", "-c", "trap '' TERM; echo $$; sleep 60 & sleep 60 & wait"}, a, "JOB_A"));
    });
    // Job B has only its standard output read: the runner waits in the read.
    auto jobB = std::async(std::launch::async, [&] {
        TRunOptions o = Options({"/bin/sh", "-c", "echo $$; sleep 60 & wait"}, b, "JOB_B");
        o.OnError = nullptr;
        return RunProcess(o);
    });
    const int groupA = WaitForPid(a), groupB = WaitForPid(b);
    ASSERT_GT(groupA, 0);
    ASSERT_GT(groupB, 0);
    EXPECT_TRUE(KillProcess("JOB_A"));
    // Asked without any wait: the group, sleeps included, must be gone by the time KillProcess
    // returns.
    EXPECT_FALSE(GroupAlive(groupA));
    const TRunResult ra = jobA.get();
    // A killed job counts as ended with exit code 0.
    EXPECT_TRUE(ra.Ok) << ra.ErrorMessage;
    EXPECT_TRUE(ra.Killed);
    // A wait of 0 ms only polls; timeout means that the run of job B has not returned, so killing
    // A left it alone.
    EXPECT_EQ(jobB.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_TRUE(GroupAlive(groupB));
    EXPECT_TRUE(KillProcess("JOB_B"));
    EXPECT_TRUE(jobB.get().Killed);
    EXPECT_FALSE(GroupAlive(groupB));
    // Ended jobs are gone from the registry.
    EXPECT_FALSE(KillProcess("JOB_A"));
}

TEST(ProcessRunner, ATimeLimitEndsTheGroup)
{
    TCaptured cap;
    TRunOptions o = Options({"/bin/sh", "-c", "echo $$; sleep 60 & wait"}, cap);
    o.TimeLimitMs = 300;
    auto job = std::async(std::launch::async, [&] { return RunProcess(o); });
    // The captured text stays after the run, so the id can be read even if the limit has already
    // struck.
    const int group = WaitForPid(cap);
    const TRunResult r = job.get();
    // Unlike a job ended by KillProcess, which counts as Ok, one that ran out of time is a
    // failure.
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_FALSE(GroupAlive(group));
}

TEST(ProcessRunner, Utf8SplitBetweenPiecesIsCarriedOver)
{
    struct TCase {
        const char *Why;
        // Some literals are split in two because a hex escape takes every hex digit after it: \xBC
        // directly followed by b would be read as one escape.
        std::vector<std::string> Pieces;
        std::u16string Text;
    };
    const TCase cases[] = {
        {"two-byte letter cut",
         {"a\xC3", "\xBC"
                   "b"},
         u"aüb"},
        {"three-byte sign cut twice", {"\xE2", "\x82", "\xAC!"}, u"€!"},
        {"four-byte sign cut", {"x\xF0\x9F", "\x98\x80"}, u"x\U0001F600"},
        {"invalid byte",
         {"a\xFF"
          "b"},
         u"a\uFFFDb"},
        {"lead byte followed by text", {"a\xC3", "b"}, u"a\uFFFDb"},
        // Long plain runs around the letters: the run is taken in words, the
        // letter wherever it falls within or after one.
        {"letter at the end of a word", {"abcdefg\xC3\xBCxyz0123456789"}, u"abcdefgüxyz0123456789"},
        {"letter right after two words", {"0123456789abcdef\xC3\xBC"}, u"0123456789abcdefü"},
        {"letter cut after a long run",
         {"0123456789abcdefghij\xE2\x82", "\xAC" "0123456789"},
         u"0123456789abcdefghij€0123456789"},
        {"invalid byte inside a long run", {"01234567\xFF" "89abcdefgh"}, u"01234567\uFFFD89abcdefgh"},
    };
    for (const TCase &c : cases) {
        // Holds the bytes of an unfinished character between calls. For "€!" it keeps E2, then E2
        // 82, and is emptied when AC completes the sign.
        std::string carry;
        std::u16string out;
        for (const std::string &p : c.Pieces)
            AppendUtf8(carry, p, out);
        EXPECT_EQ(out, c.Text) << c.Why;
        EXPECT_TRUE(carry.empty()) << c.Why;
        // Piece by piece into one reused buffer (as the runner reads): each
        // piece's text alone, whatever the buffer held before.
        std::u16string joined, piece = u"leftover text longer than any piece of the cases";
        for (const std::string &p : c.Pieces) {
            // A piece that only begins a character must leave the buffer empty: after "\xE2"
            // nothing of the leftover text may remain, or it would show up in joined.
            DecodeUtf8(carry, p, piece);
            joined += piece;
        }
        EXPECT_EQ(joined, c.Text) << c.Why;
        EXPECT_TRUE(carry.empty()) << c.Why;
    }
}
