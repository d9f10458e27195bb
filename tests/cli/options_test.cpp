// The command line of tessik-mirror: what each argument list asks for, and
// the message for every one that makes no sense.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/options.h"

namespace tessik::cli {
namespace {

// Without --jobs the parser leaves 0, a value that cannot be given by hand, so the two cases stay
// apart. 1 and 64 are the ends of the accepted range; their neighbours 0 and 65 are among the
// refused arguments further down.
TEST(OptionsTest, NumberOfCopyWorkers) {
    struct Case {
        std::vector<std::string> args;
        int jobs;
    };
    const Case kCases[] = {
        {{"a", "b"}, 0},  // chosen by the machine
        {{"--jobs=8", "a", "b"}, 8},
        {{"--jobs", "1", "a", "b"}, 1},
        {{"a", "b", "--jobs=64"}, 64},
        {{"--jobs=2", "--jobs=3", "a", "b"}, 3},
    };
    for (const Case& c : kCases) {
        // Only the first argument labels a row, so no row may have an empty list. Two rows are
        // both labelled "a"; the expected number, 0 or 64, tells them apart in a failure.
        SCOPED_TRACE(c.args[0]);
        const ParseResult parsed = ParseOptions(c.args);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.jobs, c.jobs);
        // In the row with "--jobs" and "1" as two words, this shows that the 1 was used up as the
        // value and not taken for the source folder.
        EXPECT_EQ(parsed.options.source, "a");
    }
}

TEST(OptionsTest, ArgumentsThatAreUnderstood) {
    // Rows fill these fields by position, and the four bools in a row look alike: a field added
    // among them shifts the meaning of every row without a compile error where the types still
    // fit.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Action action;
        // modeGiven tells a mode that was asked for from the default. "two folders" and "the last
        // mode counts" both end with ErrorMode::Skip, but only the second has it true.
        bool deleteExtra, copySecurity, quiet, modeGiven;
        ErrorMode mode;
        const char* source;
        const char* dest;
    };
    // The help rows expect empty folder names and no error, even where "a" came before -h or an
    // unknown option follows --help: asking for help overrides the checks on everything else.
    // After "--", even "--delete" and "-q" are plain folder names.
    const Case kCases[] = {
        {"two folders", {"a", "b"}, Action::Run, false, false, false, false, ErrorMode::Skip, "a", "b"},
        {"every option", {"--delete", "--security", "--quiet", "a", "b"}, Action::Run, true, true, true, false,
         ErrorMode::Skip, "a", "b"},
        {"options after the folders", {"a", "b", "-q", "--delete"}, Action::Run, true, false, true, false,
         ErrorMode::Skip, "a", "b"},
        {"--on-error=ask", {"--on-error=ask", "a", "b"}, Action::Run, false, false, false, true, ErrorMode::Ask,
         "a", "b"},
        {"--on-error stop", {"--on-error", "stop", "a", "b"}, Action::Run, false, false, false, true,
         ErrorMode::Stop, "a", "b"},
        {"the last mode counts", {"--on-error=stop", "--on-error=skip", "a", "b"}, Action::Run, false, false,
         false, true, ErrorMode::Skip, "a", "b"},
        {"-- ends the options", {"--", "--delete", "-q"}, Action::Run, false, false, false, false,
         ErrorMode::Skip, "--delete", "-q"},
        {"a lone - is a folder name", {"-", "b"}, Action::Run, false, false, false, false, ErrorMode::Skip, "-",
         "b"},
        {"bytes that are not UTF-8", {"src-\xFF", "dst-\xFE"}, Action::Run, false, false, false, false,
         ErrorMode::Skip, "src-\xFF", "dst-\xFE"},
        {"--help before anything else", {"--help", "--frobnicate"}, Action::Help, false, false, false, false,
         ErrorMode::Skip, "", ""},
        {"-h", {"a", "-h"}, Action::Help, false, false, false, false, ErrorMode::Skip, "", ""},
        {"--version", {"--version"}, Action::Version, false, false, false, false, ErrorMode::Skip, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ParseResult parsed = ParseOptions(c.args);
        // This does not stop the test, so a row that fails to parse still reports how each of its
        // options came out.
        EXPECT_EQ(parsed.error, "");
        const Options& o = parsed.options;
        EXPECT_EQ(o.action, c.action);
        EXPECT_EQ(o.deleteExtra, c.deleteExtra);
        EXPECT_EQ(o.copySecurity, c.copySecurity);
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(o.errorModeGiven, c.modeGiven);
        EXPECT_EQ(o.errorMode, c.mode);
        EXPECT_EQ(o.source, c.source);
        EXPECT_EQ(o.dest, c.dest);
    }
}

// Excludes, includes and rule files go into one list in the order given, whichever form each was
// written in. The "#" of "#literal" stays part of the pattern, and --delete-excluded adds no
// entry, so six options' worth of words leave four filters.
TEST(OptionsTest, FilterRulesKeepTheirOrder) {
    const ParseResult parsed = ParseOptions({"--exclude=*.tmp", "--include", "keep.tmp", "--exclude-from=rules",
                                             "--exclude", "#literal", "--delete-excluded", "a", "b"});
    ASSERT_EQ(parsed.error, "");
    using Kind = FilterSource::Kind;
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::Exclude, "*.tmp"}, {Kind::Include, "keep.tmp"}, {Kind::File, "rules"}, {Kind::Exclude, "#literal"}};
    // The loop below indexes the parsed list by the expected length, so a shorter list has to end
    // the test here or it would be read past its end.
    ASSERT_EQ(parsed.options.filters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parsed.options.filters[i].m_kind, expected[i].first) << i;
        EXPECT_EQ(parsed.options.filters[i].m_strText, expected[i].second) << i;
    }
    // --delete-excluded is a kind of purge.
    EXPECT_TRUE(parsed.options.deleteExcluded);
    // --delete was not given; --delete-excluded alone has to turn this on as well.
    EXPECT_TRUE(parsed.options.deleteExtra);
    // An empty value after "=" is a different case from an option that ends the line, which
    // answers "option --exclude needs a value" instead.
    EXPECT_EQ(ParseOptions({"--exclude=", "a", "b"}).error, "--exclude needs a pattern");
    EXPECT_EQ(ParseOptions({"--exclude-from=", "a", "b"}).error, "--exclude-from needs a file");
    // The name up to the "=" has to match in full: "--excluded" begins with "--exclude" but is not
    // read as it.
    EXPECT_EQ(ParseOptions({"--excluded=x", "a", "b"}).error, "unknown option --excluded=x");
}

TEST(OptionsTest, ArgumentsThatAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The order of the checks shows in these texts. A wrong count of folders is reported as such,
    // while two names of which one is empty get the message about the empty name. A missing value
    // says what the option needs; a bad one is quoted back.
    const Case kCases[] = {
        {{}, "a SOURCE and a DESTINATION folder are needed"},
        {{"a"}, "a SOURCE and a DESTINATION folder are needed"},
        {{"a", "b", "c"}, "too many arguments: only SOURCE and DESTINATION"},
        {{"--frobnicate", "a", "b"}, "unknown option --frobnicate"},
        {{"--on-errors=skip", "a", "b"}, "unknown option --on-errors=skip"},
        {{"a", "b", "--on-error"}, "option --on-error needs a mode: ask, skip or stop"},
        {{"--on-error=maybe", "a", "b"}, "unknown mode for --on-error: \"maybe\" (ask, skip or stop)"},
        {{"--on-error=", "a", "b"}, "unknown mode for --on-error: \"\" (ask, skip or stop)"},
        {{"--jobs=0", "a", "b"}, "--jobs takes a whole number from 1 to 64, not \"0\""},
        {{"--jobs=65", "a", "b"}, "--jobs takes a whole number from 1 to 64, not \"65\""},
        {{"--jobs=-2", "a", "b"}, "--jobs takes a whole number from 1 to 64, not \"-2\""},
        {{"--jobs=4x", "a", "b"}, "--jobs takes a whole number from 1 to 64, not \"4x\""},
        {{"a", "b", "--jobs"}, "option --jobs needs a number of copy workers"},
        {{"--jobsy", "a", "b"}, "unknown option --jobsy"},
        {{"", "b"}, "a folder name is empty"},
        {{"a", ""}, "a folder name is empty"},
    };
    for (const Case& c : kCases) {
        // The message serves as the label because the first row has no arguments to name it by.
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ParseOptions(c.args).error, c.error);
    }
}

TEST(OptionsTest, ContentChecks) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool checksum;
        bool verify;
        int slice;
        // Empty means that the row must parse. A row with a message here is compared on the
        // message alone, so its two flags and its slice are mere fillers.
        std::string error;
    };
    // A slice of 0 stands for no slice asked for, which is why 0 is refused as a value while both
    // ends of the range, 1 and 100, are accepted.
    const Case kCases[] = {
        {"none", {"a", "b"}, false, false, 0, ""},
        {"--checksum", {"--checksum", "a", "b"}, true, false, 0, ""},
        {"-c as rsync has it", {"a", "-c", "b"}, true, false, 0, ""},
        {"--verify", {"--verify", "a", "b"}, false, true, 0, ""},
        {"--verify-slice=10", {"--verify-slice=10", "a", "b"}, false, false, 10, ""},
        {"--verify-slice 100", {"--verify-slice", "100", "a", "b"}, false, false, 100, ""},
        {"all three", {"-c", "--verify", "--verify-slice=1", "a", "b"}, true, true, 1, ""},
        {"slice of 0", {"--verify-slice=0", "a", "b"}, false, false, 0,
         "--verify-slice takes a percentage from 1 to 100, not \"0\""},
        {"slice over 100", {"--verify-slice=101", "a", "b"}, false, false, 0,
         "--verify-slice takes a percentage from 1 to 100, not \"101\""},
        {"slice with a sign", {"--verify-slice=5%", "a", "b"}, false, false, 0,
         "--verify-slice takes a percentage from 1 to 100, not \"5%\""},
        {"slice without a value", {"a", "b", "--verify-slice"}, false, false, 0,
         "option --verify-slice needs a value"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ParseResult result = ParseOptions(c.args);
        EXPECT_EQ(result.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(result.options.checksum, c.checksum);
        EXPECT_EQ(result.options.verify, c.verify);
        EXPECT_EQ(result.options.verifySlice, c.slice);
    }
}

TEST(OptionsTest, EveryFlagSetsItsOption) {
    struct Case {
        const char* arg;
        // A pointer to the member lets each row name the field it sets, so the loop can read that
        // field and also look at the fields of all the other rows. A long and a short name of one
        // option share the same pointer.
        bool Options::*flag;
    };
    const Case kCases[] = {
        {"--delete", &Options::deleteExtra},      {"--security", &Options::copySecurity},
        {"--wait", &Options::wait},               {"--no-sync", &Options::noSync},
        {"--quiet", &Options::quiet},             {"-q", &Options::quiet},
        {"--dry-run", &Options::dryRun},          {"-n", &Options::dryRun},
        {"--itemize", &Options::itemize},         {"--force", &Options::force},
        {"--checksum", &Options::checksum},       {"-c", &Options::checksum},
        {"--verify", &Options::verify},           {"--time-shift-ok", &Options::timeShiftOk},
        {"--no-record", &Options::noRecord},      {"--delete-excluded", &Options::deleteExcluded},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arg);
        // The flag stands between the folders: if it took the next word as a value, "b" would be
        // lost and the parse would fail for want of a destination.
        const ParseResult parsed = ParseOptions({"a", c.arg, "b"});
        ASSERT_EQ(parsed.error, "");
        EXPECT_TRUE(parsed.options.*c.flag);
        // No flag sets another one, but for --delete-excluded, which is a purge.
        int set = 0;
        // This counts rows, not fields. For -q the --quiet row is left out because its pointer is
        // the same. For --delete-excluded the --delete row adds the one that is allowed; a second
        // row for deleteExtra, such as a short name, would make it two and fail the check below.
        for (const Case& other : kCases) set += other.flag != c.flag && parsed.options.*other.flag ? 1 : 0;
        EXPECT_EQ(set, c.flag == &Options::deleteExcluded ? 1 : 0);
        EXPECT_EQ(parsed.options.source, "a");
        EXPECT_EQ(parsed.options.dest, "b");
    }
    // --undo is kept out of the table because it takes a single folder, and that folder is stored
    // as the destination, not as the source.
    const ParseResult undo = ParseOptions({"--undo", "d"});
    EXPECT_EQ(undo.error, "");
    EXPECT_TRUE(undo.options.undo);
    EXPECT_EQ(undo.options.dest, "d");
}

// Each option that takes a value takes it as "--name=VALUE" and as
// "--name VALUE" alike, and the last one given counts.
TEST(OptionsTest, ValuesInBothForms) {
    struct Case {
        const char* option;
        const char* value;
        // Each row brings its own reader, which turns a number, an optional, an enum or a string
        // into text, so that one table can hold them all. The lambdas must capture nothing to
        // convert to this plain function pointer.
        std::string (*field)(const Options&);
        const char* expected;
    };
    // For the limits, value_or(-1) makes an unset one read "-1", so "0" proves that zero was
    // stored as a real limit. "old=versions" shows that the joined form is split at the first "="
    // only. The "0" for --on-error ask depends on the numeric value of ErrorMode::Ask and changes
    // if the enum is reordered.
    const Case kCases[] = {
        {"--jobs", "12", [](const Options& o) { return std::to_string(o.jobs); }, "12"},
        {"--modify-window", "3600", [](const Options& o) { return std::to_string(o.modifyWindow); }, "3600"},
        {"--modify-window", "0", [](const Options& o) { return std::to_string(o.modifyWindow); }, "0"},
        {"--max-delete", "0", [](const Options& o) { return std::to_string(o.maxDelete.value_or(-1)); }, "0"},
        {"--max-delete", "999999999999999999",
         [](const Options& o) { return std::to_string(o.maxDelete.value_or(-1)); }, "999999999999999999"},
        {"--max-overwrite", "7", [](const Options& o) { return std::to_string(o.maxOverwrite.value_or(-1)); }, "7"},
        {"--verify-slice", "25", [](const Options& o) { return std::to_string(o.verifySlice); }, "25"},
        {"--backup-dir", "old=versions", [](const Options& o) { return o.backupDir; }, "old=versions"},
        {"--log-file", "-", [](const Options& o) { return o.logFile; }, "-"},
        {"--on-error", "ask", [](const Options& o) { return std::to_string(static_cast<int>(o.errorMode)); },
         "0"},
        {"--exclude", "*.o", [](const Options& o) { return o.filters.at(0).m_strText; }, "*.o"},
    };
    for (const Case& c : kCases) {
        for (const bool joined : {true, false}) {
            SCOPED_TRACE(std::string(c.option) + (joined ? "=" : " ") + c.value);
            // The joined form goes before the folders and the two-word form between them. With
            // "a", "--jobs", "12", "b", the destination is "b" only if the option takes exactly
            // one word after it.
            const std::vector<std::string> args =
                joined ? std::vector<std::string>{std::string(c.option) + "=" + c.value, "a", "b"}
                       : std::vector<std::string>{"a", c.option, c.value, "b"};
            const ParseResult parsed = ParseOptions(args);
            ASSERT_EQ(parsed.error, "");
            EXPECT_EQ(c.field(parsed.options), c.expected);
            EXPECT_EQ(parsed.options.source, "a");
            EXPECT_EQ(parsed.options.dest, "b");
        }
    }
    // The value after the option is taken whatever it looks like.
    EXPECT_EQ(ParseOptions({"--log-file", "--delete", "a", "b"}).options.logFile, "--delete");
    // The word used up as the file name must not be acted on a second time as a flag.
    EXPECT_FALSE(ParseOptions({"--log-file", "--delete", "a", "b"}).options.deleteExtra);
    // The last value counts across the two forms as well, not just among options written alike.
    EXPECT_EQ(ParseOptions({"--backup-dir=one", "--backup-dir", "two", "a", "b"}).options.backupDir, "two");
}

// The values each option refuses, and what an option without its value
// says.
TEST(OptionsTest, BadValues) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // An option at the end of the line has no value; one followed by "" has an empty value and
    // gets its own message. "-1" after --max-delete is taken as its value, hence the complaint
    // about a number and not an unknown option. The 19-digit count would fit a signed 64-bit
    // integer and is refused all the same, while 18 nines pass above. "064" is refused although it
    // equals 64.
    const Case kCases[] = {
        {{"a", "b", "--max-delete"}, "option --max-delete needs a value"},
        {{"--max-delete=", "a", "b"}, "--max-delete needs a number of entries, not \"\""},
        {{"--max-delete", "-1", "a", "b"}, "--max-delete needs a number of entries, not \"-1\""},
        {{"--max-delete=1234567890123456789", "a", "b"},
         "--max-delete needs a number of entries, not \"1234567890123456789\""},
        {{"a", "b", "--max-overwrite"}, "option --max-overwrite needs a value"},
        {{"--max-overwrite=many", "a", "b"}, "--max-overwrite needs a number of files, not \"many\""},
        {{"a", "b", "--modify-window"}, "option --modify-window needs a value"},
        {{"--modify-window=2.5", "a", "b"}, "--modify-window needs a number of seconds, not \"2.5\""},
        {{"--modify-window", "", "a", "b"}, "--modify-window needs a number of seconds, not \"\""},
        {{"--jobs=", "a", "b"}, "--jobs takes a whole number from 1 to 64, not \"\""},
        {{"--jobs=064", "a", "b"}, "--jobs takes a whole number from 1 to 64, not \"064\""},
        {{"a", "b", "--backup-dir"}, "option --backup-dir needs a value"},
        {{"--backup-dir=", "a", "b"}, "--backup-dir needs a folder"},
        {{"a", "b", "--log-file"}, "option --log-file needs a value"},
        {{"--log-file", "", "a", "b"}, "--log-file needs a file"},
        {{"a", "b", "--exclude"}, "option --exclude needs a value"},
        {{"--include=", "a", "b"}, "--include needs a pattern"},
        {{"a", "b", "--include"}, "option --include needs a value"},
        {{"--exclude-from", "", "a", "b"}, "--exclude-from needs a file"},
        {{"--on-error", "Ask", "a", "b"}, "unknown mode for --on-error: \"Ask\" (ask, skip or stop)"},
        // The first bad argument is the one named.
        {{"--jobs=0", "--frobnicate", "a", "b"}, "--jobs takes a whole number from 1 to 64, not \"0\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ParseOptions(c.args).error, c.error);
    }
}

// Only the names themselves: no value for a flag, no combined or unknown
// short names, no abbreviations.
TEST(OptionsTest, UnknownOptions) {
    // The message repeats the argument whole, with any "=" part. "-nc" fails though -n and -c both
    // exist, "--dry" though only one option in these tests begins that way, and "--Quiet" because
    // case counts.
    for (const char* arg : {"--delete=yes", "--help=1", "-nc", "-cn", "-n=1", "-x", "-Q", "---delete", "--dry",
                            "--verify-slices=5", "--exclude-fro=x", "--=x", "--Quiet"}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(ParseOptions({arg, "a", "b"}).error, std::string("unknown option ") + arg);
    }
    // Neither, two and an empty name all give the one message, so --undo does not fall back on the
    // general texts about missing, surplus or empty folders.
    EXPECT_EQ(ParseOptions({"--undo"}).error, "--undo takes one DESTINATION folder");
    EXPECT_EQ(ParseOptions({"--undo", "a", "b"}).error, "--undo takes one DESTINATION folder");
    EXPECT_EQ(ParseOptions({"--undo", ""}).error, "--undo takes one DESTINATION folder");
}

}  // namespace
}  // namespace tessik::cli
