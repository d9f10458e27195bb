// Mirroring onto a real kernel's vfat and NFS, under user-mode Linux
// (uml_guest.h): the FUSE stand-ins of destinations_test.cpp keep their own
// rules, the kernel's drivers are what users meet. One guest runs every case
// in turn and powers off; each test here reads what its case left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/uml_guest.h"

namespace tessik::e2e {
namespace {

// The guest's part of every case. Sources are made on the host beforehand
// (times, modes and a sparse file are set there); the guest renames in a
// source between runs where a case needs it.
constexpr const char* kScript = R"sh(
S="$WORK/src"
if [ ! -e "$RESULTS/vfat.why" ]; then
  V=/tmp/vfat
  mirror refused1 --delete --quiet "$S/refused" "$V/refused"
  mirror refused2 --delete --quiet "$S/refused" "$V/refused"
  (cd "$V/refused" && find . -type f | LC_ALL=C sort) >"$RESULTS/refused.names"

  mirror times1 --quiet "$S/times" "$V/times"
  mirror times2 --quiet --itemize "$S/times" "$V/times"

  for run in 1 2 3; do mirror names$run --delete --quiet --itemize "$S/names" "$V/names"; done
  names names "$V/names"

  for run in 1 2 3; do mirror clash$run --delete --quiet --itemize "$S/clash" "$V/clash"; done
  names clash "$V/clash"

  for run in 1 2; do mirror alias$run --delete --quiet --itemize "$S/alias" "$V/alias"; done
  names alias "$V/alias"
  cat "$V/alias/zzzzzzzzzz1.txt" >"$RESULTS/alias.bytes"

  mirror rename1 --delete --quiet "$S/rename" "$V/rename"
  mv "$S/rename/Photos" "$S/rename/photos" && mv "$S/rename/Report.txt" "$S/rename/REPORT.txt"
  mirror rename2 --delete --force --quiet --itemize "$S/rename" "$V/rename"
  names rename "$V/rename"
  names rename-photos "$V/rename/photos"

  mirror large --quiet "$S/large" "$V/large"
  names large "$V/large"
  cmp "$S/large/holes.bin" "$V/large/holes.bin"; echo $? >"$RESULTS/large-holes.rc"
fi

if [ ! -e "$RESULTS/nfs.why" ]; then
  N=/tmp/nfs
  # A folder's size is its file system's own, and times are kept in whole
  # seconds. hostfs shows no fraction of a second, so this source is the
  # guest's tmpfs copy of the host's, with fractions that must not round up.
  listing() {
    (cd "$1" && find . -mindepth 1 \( -type d -printf '%P|%y|%m|%U:%G|-|%Ts|\n' \) -o \
      -printf '%P|%y|%m|%U:%G|%s|%Ts|%l\n' | LC_ALL=C sort)
  }
  contents() { (cd "$1" && find . -type f -exec cksum {} + | LC_ALL=C sort -k3); }
  E=/tmp/exact-src
  cp -a "$S/exact" "$E"
  touch -h -d @1700000001.123456789 "$E/odd.txt"
  touch -h -d @946684799.999999999 "$E/deep/er/still/file.bin" "$E/link"
  touch -h -d @1600000000.5 "$E/deep/er"
  mirror exact1 --quiet "$E" "$N/exact"
  listing "$E" >"$RESULTS/exact-src.list"; listing "$N/exact" >"$RESULTS/exact-dst.list"
  contents "$E" >"$RESULTS/exact-src.sum"; contents "$N/exact" >"$RESULTS/exact-dst.sum"
  mirror exact2 --quiet --itemize "$E" "$N/exact"

  # The server is stopped once the run has made a few folders at the
  # export; a soft mount then fails its calls after some seconds.
  mirror gone --quiet --on-error=skip "$S/gone" "$N/gone" &
  pid=$!
  tries=0
  while [ "$(ls /tmp/export/gone 2>/dev/null | wc -l)" -lt 3 ] && [ $tries -lt 600 ]; do
    sleep 0.05; tries=$((tries + 1))
  done
  if kill -0 $pid 2>/dev/null; then echo yes >"$RESULTS/gone.during"; fi
  rpc.nfsd 0
  stopped=$(now)
  wait $pid
  echo "$stopped $(now)" | awk '{ printf "%.1f\n", $2 - $1 }' >"$RESULTS/gone.seconds"
  # A run that begins with the server already stopped.
  mirror gone-before --quiet "$S/refused" "$N/before"
fi
)sh";

// Folders around the refused one, so that some are listed after it.
void WriteSiblings(const test::TempTree& work, const std::string& src) {
    for (char c = 'a'; c <= 'p'; ++c) work.WriteFile(src + "/" + c + "/file.txt", std::string(1, c));
}

void WriteSources(const test::TempTree& work) {
    WriteSiblings(work, "src/refused");
    work.WriteFile("src/refused/forbidden dir:x/inside.txt", "never");

    WriteSiblings(work, "src/times");
    work.WriteFile("src/times/private.txt", "private", 0600);
    work.WriteFile("src/times/script.sh", "#!/bin/sh\n", 0755);
    work.WriteFile("src/times/odd second.txt", "odd");
    work.SetTimes("src/times/odd second.txt", 1700000001, 500000000);
    work.WriteFile("src/times/even second.txt", "even");
    work.SetTimes("src/times/even second.txt", 1700000002);
    work.MakeDir("src/times/closed", 0700);

    work.WriteFile("src/names/kept.txt", "kept");
    work.WriteFile("src/names/what?.txt", "refused");
    work.WriteFile("src/names/trailing dot.", "stored without its dot");
    work.WriteFile("src/names/latin-1 caf\xe9.txt", "no UTF-8 name");

    work.WriteFile("src/clash/Readme.txt", "one");
    work.WriteFile("src/clash/README.txt", "other");
    work.WriteFile("src/clash/Docs/a.txt", "a");
    work.WriteFile("src/clash/docs/b.txt", "b");

    // vfat gives the first the second's name as its short name.
    work.WriteFile("src/alias/zzzzzzzzzz1.txt", "the long name's own bytes");
    work.WriteFile("src/alias/ZZZZZZ~1.TXT", "the alias's");

    work.WriteFile("src/rename/Photos/one.jpg", "1");
    work.WriteFile("src/rename/Photos/two.jpg", "2");
    work.WriteFile("src/rename/Report.txt", "report");

    work.WriteSparseFile("src/large/huge.bin", 5ull << 30);
    work.WriteSparseFile("src/large/holes.bin", 3 << 20);
    std::ofstream(work.Path("src/large/holes.bin"), std::ios::binary | std::ios::app) << "the end";
    work.WriteFile("src/large/small.txt", "small");

    work.WriteFile("src/exact/top.txt", "top");
    work.WriteFile("src/exact/empty", "");
    work.WriteFile("src/exact/private.txt", "private", 0600);
    work.WriteFile("src/exact/run.sh", "#!/bin/sh\n", 0755);
    work.WriteFile("src/exact/deep/er/still/file.bin", std::string(100000, 'z'));
    work.MakeDir("src/exact/empty folder", 0750);
    work.MakeLink("top.txt", "src/exact/link");
    work.MakeLink("nowhere", "src/exact/dangling");
    work.WriteFile("src/exact/odd.txt", "odd");

    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 50; ++file)
            work.WriteFile("src/gone/f" + std::to_string(folder) + "/" + std::to_string(file) + ".txt", "x");
}

// The one guest of this program, booted on first use.
struct SharedGuest {
    std::unique_ptr<UmlGuest> guest;
    std::string whyNot;
};

const SharedGuest& Guest() {
    static const SharedGuest shared = [] {
        SharedGuest made;
        made.whyNot = UmlGuest::WhyNot();
        if (!made.whyNot.empty()) return made;
        made.guest = std::make_unique<UmlGuest>();
        WriteSources(made.guest->Work());
        UmlGuest::Setup setup;
        setup.vfatBytes = 256ull << 20;
        setup.nfs = true;
        if (!made.guest->Boot(setup, kScript)) {
            made.whyNot = "the guest did not run to its end";
            if (!made.guest->Started()) {
                made.whyNot = "the user-mode kernel did not start here\n" + made.guest->Console();
                made.guest.reset();
            }
        }
        return made;
    }();
    return shared;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class UmlPartTest : public ::testing::Test {
protected:
    explicit UmlPartTest(std::string part) : m_part(std::move(part)) {}

    void SetUp() override {
        const SharedGuest& shared = Guest();
        if (shared.guest == nullptr) GTEST_SKIP() << shared.whyNot;
        // A guest that booted yet stopped short is a failure, not a skip:
        // the program may have hung in it.
        ASSERT_TRUE(shared.whyNot.empty()) << shared.whyNot << "\n" << shared.guest->Console();
        const std::string why = shared.guest->PartWhyNot(m_part);
        if (!why.empty()) GTEST_SKIP() << why;
        m_guest = shared.guest.get();
    }

    // What the case's run said, ready for a failed assertion.
    std::string Describe(const std::string& run) const {
        return run + ": status " + std::to_string(m_guest->Status(run)) + "\nstdout:\n" +
               m_guest->Result(run, "out") + "stderr:\n" + m_guest->Result(run, "err");
    }
    std::string Out(const std::string& run) const { return m_guest->Result(run, "out"); }
    std::string Err(const std::string& run) const { return m_guest->Result(run, "err"); }
    int Status(const std::string& run) const { return m_guest->Status(run); }
    std::vector<std::string> Names(const std::string& listing) const {
        return Lines(m_guest->Result(listing, "names"));
    }
    // Only the counter line: nothing copied, no attribute written again.
    void ExpectNothingDone(const std::string& run) const {
        const std::vector<std::string> lines = Lines(Out(run));
        EXPECT_EQ(lines.size(), 1u) << Describe(run);
        EXPECT_NE(Out(run).find("to copy 0, copied 0"), std::string::npos) << Describe(run);
    }

    const UmlGuest* m_guest = nullptr;

private:
    std::string m_part;
};

class UmlVfatTest : public UmlPartTest {
protected:
    UmlVfatTest() : UmlPartTest("vfat") {}
};

class UmlNfsTest : public UmlPartTest {
protected:
    UmlNfsTest() : UmlPartTest("nfs") {}
};

TEST_F(UmlVfatTest, RefusedFolderIsPassedOverAndTheRestIsMirrored) {
    for (const char* run : {"refused1", "refused2"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Status(run), 1) << Describe(run);
        EXPECT_NE(Err(run).find("forbidden dir:x: the file system does not allow"), std::string::npos)
            << Describe(run);
        EXPECT_EQ(Err(run).find(".tessik~"), std::string::npos) << Describe(run);
    }
    // Every sibling, listed before the refused folder or after it, is there.
    std::vector<std::string> expected;
    for (char c = 'a'; c <= 'p'; ++c) expected.push_back(std::string("./") + c + "/file.txt");
    EXPECT_EQ(Names("refused"), expected) << Describe("refused1");
}

TEST_F(UmlVfatTest, SecondRunChangesNothingOverTwoSecondTimes) {
    EXPECT_EQ(Status("times1"), 0) << Describe("times1");
    EXPECT_EQ(Status("times2"), 0) << Describe("times2");
    ExpectNothingDone("times2");
}

// vfat refuses "what?.txt" and a name that is not UTF-8 (as an invalid
// argument), and stores "trailing dot." as "trailing dot": each is refused
// before anything is written, so no run asks about it or finds an altered
// copy to delete and copy again.
TEST_F(UmlVfatTest, NamesItRefusesOrAltersAreRefusedOnEveryRun) {
    for (const char* run : {"names1", "names2", "names3"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Status(run), 1) << Describe(run);
        for (const char* name : {"what?.txt", "trailing dot."})
            EXPECT_NE(Err(run).find(std::string(name) + ": the file system does not allow"), std::string::npos)
                << name << "\n" << Describe(run);
        EXPECT_NE(Err(run).find("caf\xe9.txt: the file system keeps names in Unicode"), std::string::npos)
            << Describe(run);
        EXPECT_EQ(Err(run).find("Invalid argument"), std::string::npos) << Describe(run);
        EXPECT_EQ(Err(run).find(".tessik~"), std::string::npos) << Describe(run);
        if (std::string(run) != "names1") ExpectNothingDone(run);
    }
    EXPECT_EQ(Names("names"), std::vector<std::string>{"kept.txt"});
}

TEST_F(UmlVfatTest, NamesItCannotTellApartAreMirroredOnce) {
    for (const char* run : {"clash1", "clash2", "clash3"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Status(run), 1) << Describe(run);
        EXPECT_NE(Err(run).find("the destination does not tell "), std::string::npos) << Describe(run);
        // The same choice on every run, and after the first, nothing to do.
        EXPECT_EQ(Err(run), Err("clash1"));
        if (std::string(run) != "clash1") ExpectNothingDone(run);
    }
    EXPECT_EQ(Names("clash").size(), 2u) << m_guest->Result("clash", "names");
}

// A name shaped as the short name vfat gives a long name of the same
// folder would be written over that long name's file: it is passed over and
// named on every run, and the long name keeps its own bytes.
TEST_F(UmlVfatTest, ShortNameOfALongNameIsPassedOverAndTheLongNameKept) {
    for (const char* run : {"alias1", "alias2"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Status(run), 1) << Describe(run);
        EXPECT_NE(Err(run).find("ZZZZZZ~1.TXT: the destination can give zzzzzzzzzz1.txt the short name ZZZZZZ~1.TXT"),
                  std::string::npos)
            << Describe(run);
        if (std::string(run) == "alias2") ExpectNothingDone(run);
    }
    EXPECT_EQ(Names("alias"), std::vector<std::string>{"zzzzzzzzzz1.txt"}) << Describe("alias1");
    EXPECT_EQ(m_guest->Result("alias", "bytes"), "the long name's own bytes") << Describe("alias1");
}

// The kernel's vfat renames within a name's case (fusefat cannot): the
// rename is carried as one, nothing deleted and copied again.
TEST_F(UmlVfatTest, RenameWithinCaseIsCarriedAndNothingIsDeleted) {
    ASSERT_EQ(Status("rename1"), 0) << Describe("rename1");
    EXPECT_EQ(Status("rename2"), 0) << Describe("rename2");
    EXPECT_EQ(Out("rename2").find("delete"), std::string::npos) << Describe("rename2");
    EXPECT_EQ(Names("rename"), (std::vector<std::string>{"REPORT.txt", "photos"})) << Describe("rename2");
    EXPECT_EQ(Names("rename-photos"), (std::vector<std::string>{"one.jpg", "two.jpg"}));
}

// FAT holds no file of 4 GiB or more: the sparse 5 GiB file is passed over
// before a byte of it is written; the rest, holes written out, is mirrored.
TEST_F(UmlVfatTest, FileBeyondTheLargestIsPassedOverBeforeItIsWritten) {
    EXPECT_EQ(Status("large"), 1) << Describe("large");
    EXPECT_NE(Err("large").find("huge.bin: the file system holds no file of 4 GiB or more"), std::string::npos)
        << Describe("large");
    EXPECT_EQ(Names("large"), (std::vector<std::string>{"holes.bin", "small.txt"})) << Describe("large");
    EXPECT_EQ(m_guest->Result("large-holes", "rc"), "0\n");
}

TEST_F(UmlNfsTest, FirstMirrorIsExactAndASecondRunDoesNothing) {
    EXPECT_EQ(Status("exact1"), 0) << Describe("exact1");
    const std::string source = m_guest->Result("exact-src", "list");
    ASSERT_FALSE(source.empty());
    // Kind, mode, owner, size, time and link target of every entry, and
    // every file's bytes.
    EXPECT_EQ(m_guest->Result("exact-dst", "list"), source);
    EXPECT_EQ(m_guest->Result("exact-dst", "sum"), m_guest->Result("exact-src", "sum"));
    EXPECT_EQ(Status("exact2"), 0) << Describe("exact2");
    ExpectNothingDone("exact2");
}

// The server stops answering under a run (nfsd stopped in the guest): the
// soft mount's calls fail, and the run ends with one message and status 3
// instead of a line for each file left or a wait for ever.
TEST_F(UmlNfsTest, StoppedServerEndsTheRunWithOneMessage) {
    ASSERT_EQ(m_guest->Result("gone", "during"), "yes\n") << "the run ended before the server was stopped\n"
                                                          << Describe("gone");
    EXPECT_NE(Status("gone"), 124) << "the run outlived its time limit\n" << Describe("gone");
    EXPECT_EQ(Status("gone"), 3) << Describe("gone");
    EXPECT_EQ(Occurrences(Err("gone"), "the destination is no longer reachable"), 1u) << Describe("gone");
    EXPECT_EQ(Err("gone").find("passed over"), std::string::npos) << Describe("gone");
    for (const char* raw : {"Stale file handle", "Input/output error", "timed out"})
        EXPECT_EQ(Err("gone").find(raw), std::string::npos) << raw << "\n" << Describe("gone");
    for (const std::string& seconds : Lines(m_guest->Result("gone", "seconds")))
        std::printf("the run ended %s s after the server stopped\n", seconds.c_str());
}

// A run that begins with the server already stopped is refused as its lock
// meets the mount's error, nothing tried, status 2.
TEST_F(UmlNfsTest, StoppedServerRefusesTheNextRun) {
    EXPECT_NE(Status("gone-before"), 124) << "the run outlived its time limit\n" << Describe("gone-before");
    EXPECT_EQ(Status("gone-before"), 2) << Describe("gone-before");
    EXPECT_NE(Err("gone-before").find("is not reachable"), std::string::npos) << Describe("gone-before");
}

}  // namespace
}  // namespace tessik::e2e
