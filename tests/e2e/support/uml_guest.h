#pragma once
// A real Linux kernel for the tests of file systems this machine's kernel
// has no driver for: Debian's user-mode Linux (linux.uml) runs as an
// ordinary process, with the host's file system as its root through
// hostfs, read-only, so the guest can change nothing of the host but the
// one work folder it mounts writable at the same path. In it the guest can
// mount a vfat volume (an image file given as its first block device) and
// serve a folder of its own over NFS to itself.
//
// The guest runs one shell script and powers off; what it finds goes to
// files in the work folder, read on the host afterwards. Every boot runs
// under a time limit. WhyNot() says why no guest can run here (the package
// is missing, too little room for its memory, a program built with a
// sanitizer, whose shadow memory does not fit the guest's address space).
// Its memory is a file in /dev/shm, or in the temporary folder where
// /dev/shm is small.
#include <string>

#include "support/temp_tree.h"

namespace tessik::e2e {

class UmlGuest {
public:
    struct Setup {
        // Bytes of a vfat image, formatted as FAT32 and mounted at /tmp/vfat
        // in the guest as desktops mount it; 0 for none.
        unsigned long long vfatBytes = 0;
        // Serves /tmp/export (guest tmpfs) over NFS version 3 to the guest
        // itself, mounted soft at /tmp/nfs.
        bool nfs = false;
        int timeoutSeconds = 240;
    };

    UmlGuest();
    UmlGuest(const UmlGuest&) = delete;
    UmlGuest& operator=(const UmlGuest&) = delete;

    // Empty when a guest can run here; otherwise why not.
    static std::string WhyNot();

    // The folder shared with the guest at the same path, writable there.
    const test::TempTree& Work() const { return m_work; }

    // Boots the guest, which sets up what `setup` asks and then runs
    // `script` (POSIX sh, with the helpers below) and powers off. False when
    // it did not reach the script's end; Console() then tells why.
    //
    // Helpers the script may call:
    //   mirror CASE ARGS...   runs tessik-mirror, its standard output, error
    //                         and status going to Result(CASE, "out"/"err"/"rc")
    //   names CASE DIR        DIR's names, sorted, one a line, to Result(CASE, "names")
    //   now                   the guest's clock in seconds with a fraction
    // and the variables $WORK (the work folder), $MIRROR (the program),
    // $RESULTS (where Result() reads).
    bool Boot(const Setup& setup, const std::string& script);

    // Whether the guest's kernel came as far as the script's set-up: where
    // it did not, this machine cannot run one (a /dev/shm without exec, a
    // kernel that refuses the host), and Console() tells why.
    bool Started() const;
    // Empty when the guest set up `part` ("vfat", "nfs"); otherwise why not.
    std::string PartWhyNot(const std::string& part) const;
    // A file the script wrote under $RESULTS, empty when it is missing.
    std::string Result(const std::string& name, const std::string& ext) const;
    // The guest's status of a `mirror` case; -1 when it did not run.
    int Status(const std::string& name) const;
    // The guest's console and its log, for a failed assertion.
    std::string Console() const;

private:
    std::string Preamble(const Setup& setup) const;

    test::TempTree m_work;
    std::string m_console;
};

}  // namespace tessik::e2e
