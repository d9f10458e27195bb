// Failure values: what a failure carries, the kinds each system's codes map
// to and back, and a result that holds a value or a failure.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/sys_status.h"

namespace tessik {
namespace {

// Follows a failure from system code to kind and back: ClassifyError gives the kind of a code,
// SystemCodeFor a code for a kind, and a failure made from either must hold the same pair.
// Operation and path are carried as given, and ToString joins them with the system's text. A
// SysResult holds a value or such a failure and hands on its kind, code and status.
TEST(SysStatus, SuccessCarriesNothing) {
    const SysStatus ok;
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.kind(), FailureKind::None);
    EXPECT_EQ(ok.code(), 0);
    EXPECT_TRUE(ok.operation().empty());
    EXPECT_TRUE(ok.path().empty());
    EXPECT_TRUE(ok.text().empty());
    EXPECT_EQ(ok.ToString(), "OK");
}

TEST(SysStatus, EveryKindTravelsThroughItsSystemCode) {
    constexpr FailureKind kinds[] = {
        FailureKind::NotFound,     FailureKind::NotFolder,   FailureKind::FoundLink,      FailureKind::IsFolder,
        FailureKind::NoPermission, FailureKind::NoSpace,     FailureKind::Exists,         FailureKind::NotEmpty,
        FailureKind::ReadOnlyVolume, FailureKind::NameTooLong, FailureKind::Unsupported, FailureKind::Unreachable,
        FailureKind::Other,
    };
    for (const FailureKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Several codes may share one kind, so the trip is checked from kind to code to kind. The
        // list above is written by hand, and a new kind has to be added there to be covered.
        const int code = SystemCodeFor(kind);
        EXPECT_EQ(ClassifyError(code), kind);
        const SysStatus failure = SysStatus::Failure(code, "open", "/some/where");
        EXPECT_FALSE(failure.ok());
        EXPECT_EQ(failure.kind(), kind);
        EXPECT_EQ(failure.code(), code);
        EXPECT_EQ(failure.operation(), "open");
        EXPECT_EQ(failure.path(), "/some/where");
        EXPECT_EQ(failure.text(), SystemErrorText(code));
        const SysStatus made = SysStatus::OfKind(kind, "rename", "x");
        EXPECT_EQ(made.kind(), kind);
        EXPECT_EQ(made.code(), code);
    }
}

TEST(SysStatus, AFailureWithoutAUsableCodeIsStillAFailure) {
    const struct {
        const char* what;
        int code;
    } cases[] = {
        {"the code of success", 0},
        {"no code from the system", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A call can fail and leave no error behind. Code 0 must then give kind Other and not
        // None, or the failure would pass for success.
        const SysStatus failure = SysStatus::Failure(c.code, "read", "f");
        EXPECT_FALSE(failure.ok());
        EXPECT_EQ(failure.kind(), FailureKind::Other);
        EXPECT_EQ(failure.code(), c.code);
    }
    EXPECT_TRUE(SysStatus::Failure(-1, "read", "f").text().empty());
    // With no system text for the code, the number itself is worded so that the log line still
    // says something.
    EXPECT_EQ(SysStatus::Failure(-1, "read", "f").ToString(), "read f: error -1");
}

TEST(SysStatus, WordsTheFailureForALog) {
    const int code = SystemCodeFor(FailureKind::NotFound);
    const SysStatus failure = SysStatus::Failure(code, "open", "/a/b");
    // An empty text would let the comparisons below pass without showing that any reason is
    // worded.
    ASSERT_FALSE(SystemErrorText(code).empty());
    EXPECT_EQ(failure.ToString(), "open /a/b: " + SystemErrorText(code));
    std::ostringstream out;
    out << failure;
    EXPECT_EQ(out.str(), failure.ToString());
    // An empty path takes its leading space with it: "list: ...", not "list : ...".
    EXPECT_EQ(SysStatus::Failure(code, "list", "").ToString(), "list: " + SystemErrorText(code));
}

TEST(SysResult, HoldsTheValueOrTheFailure) {
    SysResult<std::string> made = std::string("target");
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(made.status().ok());
    EXPECT_EQ(*made, "target");
    EXPECT_EQ(made->size(), 6u);
    EXPECT_EQ(made.value_or("none"), "target");
    // This moves the string out of the result, so it has to be the last use of made.
    EXPECT_EQ(std::move(made).value(), "target");

    // A failure converts straight into a result, which lets a function return either one without
    // wrapping it.
    const SysResult<std::string> failed = SysStatus::OfKind(FailureKind::FoundLink, "readlink", "l");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.kind(), FailureKind::FoundLink);
    EXPECT_EQ(failed.code(), SystemCodeFor(FailureKind::FoundLink));
    EXPECT_EQ(failed.status().path(), "l");
    EXPECT_EQ(failed.value_or("none"), "none");
}

}  // namespace
}  // namespace tessik
