/*
 * Runs a user-mode Linux kernel as a child process, with a generated shell script as its init, and
 * reads back the files that script leaves. Boot writes the Preamble text and the caller's script
 * into the work folder, which the guest mounts at the same path, so both sides share it. The
 * preamble prepares mounts, helpers and the parts asked for, then sources the script. The
 * accessors read what lies under results/ and report a missing file as empty text or -1, so they
 * tell something only after Boot. WhyNot comes before all of it.
 */
#include "support/uml_guest.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

constexpr const char* kKernel = "/usr/bin/linux.uml";
// Preamble spells this path out again in its bind mount, so the two have to change together.
constexpr const char* kModules = "/usr/lib/uml/modules";
// The guest's memory is a file while it runs, best on tmpfs.
constexpr unsigned long long kGuestMemory = 384ull << 20;

// Asks for 64 MiB beyond the guest's memory: 384 + 64 = 448 MiB, or 114688 free blocks of 4096
// bytes. A folder that statvfs cannot examine counts as having no room.
bool HasRoom(const std::string& folder) {
    struct statvfs fs {};
    return statvfs(folder.c_str(), &fs) == 0 &&
           static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kGuestMemory + (64ull << 20);
}

// /dev/shm where it has room (a container's is often 64 MiB), else the
// temporary folder on disk, which the kernel takes too, only slower.
std::string MemoryFolder() {
    if (HasRoom("/dev/shm")) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    // Empty means that neither place has room. WhyNot turns that into a reason to skip; Boot
    // passes the result on unchecked, so ask WhyNot first.
    return HasRoom(folder) ? folder : std::string();
}

// A sanitizer build compiles out the calls in WhyNot, hence maybe_unused. The name goes into the
// shell command unquoted, so pass plain program names only.
[[maybe_unused]] bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened gives an empty string, which Started, Status and PartWhyNot rely
// on. Including tree_snapshot.h here would make the calls below ambiguous, as it declares the same
// function in the enclosing namespace.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Quoted for sh: the work folder comes from TMPDIR.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Every step of the guest's set-up that can fail says which, in the part's
// .why file; the tests of that part then skip with it.
constexpr const char* kHelpers = R"sh(
load() { for m in "$@"; do modprobe -d /tmp/modroot "$m" || return 1; done; }
why() { printf '%s\n' "$2" >"$RESULTS/$1.why"; }
# Standard input is /dev/null: the guest's console is a terminal, and a
# question asked there would wait for its time limit.
mirror() {
  _case=$1; shift
  timeout -k 5 150 "$MIRROR" "$@" </dev/null >"$RESULTS/$_case.out" 2>"$RESULTS/$_case.err"
  echo $? >"$RESULTS/$_case.rc"
}
names() { ls -1A "$2" | LC_ALL=C sort >"$RESULTS/$1.names"; }
now() { date +%s.%N; }
)sh";

// FAT32 as a desktop mounts it (udisks: mixed-case short names, UTF-8
// long names, only .exe and the like executable, written through at once).
constexpr const char* kVfat = R"sh(
mkdir -p /tmp/vfat
if ! load fat vfat nls_cp437 nls_iso8859-1 nls_utf8; then
  why vfat "the guest could not load the vfat module"
elif ! mount -t vfat -o shortname=mixed,utf8=1,showexec,flush /dev/ubda /tmp/vfat; then
  why vfat "the guest could not mount the vfat image"
fi
)sh";

// The kernel's NFS server on the guest's loopback, exporting a tmpfs
// folder, mounted soft so that a server that stops answering ends a call
// with an error after some seconds instead of a wait for ever.
constexpr const char* kNfs = R"sh(
nfs_setup() {
  for p in rpcbind rpc.mountd rpc.nfsd exportfs mount.nfs; do
    command -v $p >/dev/null || { why nfs "$p is not installed (scripts/setup installs it)"; return 1; }
  done
  load nfsd nfsv3 || { why nfs "the guest could not load the NFS modules"; return 1; }
  mkdir -p /tmp/export /tmp/nfs
  ip link set lo up || { why nfs "the guest has no loopback"; return 1; }
  mount -t tmpfs nfsstate /var/lib/nfs && mkdir -p /var/lib/nfs/rpc_pipefs /var/lib/nfs/v4recovery &&
    touch /var/lib/nfs/etab /var/lib/nfs/rmtab || { why nfs "no state folder for the NFS server"; return 1; }
  mount -t nfsd nfsd /proc/fs/nfsd || { why nfs "the guest could not mount nfsd's control folder"; return 1; }
  rpcbind -w || { why nfs "rpcbind did not start"; return 1; }
  exportfs -o rw,no_root_squash,insecure,fsid=1,sync,no_subtree_check 127.0.0.1:/tmp/export ||
    { why nfs "exportfs failed"; return 1; }
  rpc.mountd --no-nfs-version 4 2>/dev/null || { why nfs "rpc.mountd did not start"; return 1; }
  rpc.nfsd -N 4 4 || { why nfs "rpc.nfsd did not start"; return 1; }
  mount -t nfs -o vers=3,soft,timeo=10,retrans=2,nolock,proto=tcp 127.0.0.1:/tmp/export /tmp/nfs ||
    { why nfs "the guest could not mount its own export"; return 1; }
}
nfs_setup
)sh";

}  // namespace

UmlGuest::UmlGuest() = default;

std::string UmlGuest::WhyNot() {
#ifdef TESSIK_MIRROR_SANITIZED
    return "tessik-mirror is built with a sanitizer, whose shadow memory does not fit the address space of a "
           "process under the user-mode kernel";
#else
    if (access(kKernel, X_OK) != 0) return "user-mode-linux is not installed (scripts/setup installs it)";
    struct stat st {};
    if (stat(kModules, &st) != 0 || !S_ISDIR(st.st_mode)) return std::string("no modules in ") + kModules;
    // The host's programs are the guest's too, since its root is the host's file system: modprobe
    // runs in the guest, while mkfs.vfat runs on the host in Boot.
    if (!HasProgram("modprobe")) return "modprobe is not installed (scripts/setup installs kmod)";
    if (!HasProgram("mkfs.vfat")) return "mkfs.vfat is not installed (scripts/setup installs dosfstools)";
    if (MemoryFolder().empty()) return "too little room in /dev/shm or the temporary folder for the guest's memory";
    return {};
#endif
}

std::string UmlGuest::Preamble(const Setup& setup) const {
    std::string text = "#!/bin/sh\n";
    text += "export PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8\n";
    text += "WORK=" + Quoted(m_work.Root()) + "\n";
    text += "MIRROR=" + Quoted(MirrorPath()) + "\n";
    // $WORK is left for the guest's shell to expand, so it must follow the WORK line.
    text += "RESULTS=\"$WORK/results\"\n";
    // The root is the host's, read-only; what the guest writes goes to its
    // own tmpfs folders or to the work folder.
    text += R"sh(
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs -o size=256m tmp /tmp
mount -t tmpfs run /run
mkdir -p "$WORK"
if ! mount -t hostfs -o "$WORK" none "$WORK"; then echo "the guest could not mount the work folder"; poweroff -f; fi
mkdir -p "$RESULTS" "$WORK/state"
exec >"$WORK/guest.log" 2>&1
echo yes >"$RESULTS/started"
export XDG_STATE_HOME="$WORK/state"
mkdir -p /tmp/modroot/lib/modules
mount --bind /usr/lib/uml/modules /tmp/modroot/lib/modules
)sh";
    // The helpers come before the probe and the part set-ups, which call why and load.
    text += kHelpers;
    // A program the guest cannot start fails every part alike.
    text += R"sh(
if ! "$MIRROR" --version >/dev/null 2>"$RESULTS/probe.err"; then
  why vfat "tessik-mirror does not start under the user-mode kernel"
  why nfs "tessik-mirror does not start under the user-mode kernel"
fi
)sh";
    // A part that was not asked for gets no set-up; a set-up that fails leaves its .why file and
    // the script still runs.
    if (setup.vfatBytes > 0) text += kVfat;
    if (setup.nfs) text += kNfs;
    // Sourced rather than run, so that the script sees the helpers and unexported variables. It
    // must not call exit: that would end init before the finished marker is written.
    text += ". \"$WORK/script.sh\"\n";
    text += "sync\necho done >\"$RESULTS/finished\"\npoweroff -f\n";
    return text;
}

bool UmlGuest::Boot(const Setup& setup, const std::string& script) {
    m_work.WriteFile("guest-init.sh", Preamble(setup), 0755);
    m_work.WriteFile("script.sh", script);
    const std::string kernel = kKernel;
    // timeout sends TERM at the limit and KILL 5 seconds later. The kernel places its memory file
    // in TMPDIR, and con0 sends the console to standard output, where RunProgram can collect it.
    std::vector<std::string> argv{"env",
                                  "TMPDIR=" + MemoryFolder(),
                                  "timeout",
                                  "-k",
                                  "5",
                                  std::to_string(setup.timeoutSeconds),
                                  kernel,
                                  "mem=" + std::to_string(kGuestMemory >> 20) + "M",
                                  "rootfstype=hostfs",
                                  "rootflags=/",
                                  "ro",
                                  "init=" + m_work.Path("guest-init.sh"),
                                  "uml_dir=" + m_work.Path("uml"),
                                  "umid=guest",
                                  "con0=null,fd:1",
                                  "con=null",
                                  "ssl=null"};
    m_work.MakeDir("uml");
    if (setup.vfatBytes > 0) {
        const std::string image = m_work.Path("vfat.img");
        const std::string make =
            "truncate -s " + std::to_string(setup.vfatBytes) + " " + Quoted(image) + " && mkfs.vfat -F 32 " +
            Quoted(image) + " >/dev/null 2>&1";
        // The guest has not been started at this point, so Started() is false too and m_console
        // holds the only explanation.
        if (std::system(make.c_str()) != 0) {
            m_console = "could not make the vfat image";
            return false;
        }
        argv.push_back("ubd0=" + image);
    }
    // The outer limit leaves the inner timeout time to act first: with 240 seconds, TERM comes at
    // 240, KILL at 245 and this limit at 255.
    const RunResult run = RunProgram(argv, setup.timeoutSeconds + 15);
    m_console = run.Describe();
    // Success is judged by the marker written after the script, not by the kernel's exit status.
    // Nothing clears the results folder, so use one object per boot.
    return !Result("finished", "").empty();
}

// The marker is written once the work folder is mounted and output goes to guest.log, before any
// part is set up.
bool UmlGuest::Started() const { return !Result("started", "").empty(); }

std::string UmlGuest::PartWhyNot(const std::string& part) const { return Result(part, "why"); }

std::string UmlGuest::Result(const std::string& name, const std::string& ext) const {
    // An empty ext adds no dot: ("finished", "") reads results/finished, ("exact1", "rc") reads
    // results/exact1.rc.
    return ReadWhole(m_work.Path("results/" + name + (ext.empty() ? "" : "." + ext)));
}

int UmlGuest::Status(const std::string& name) const {
    const std::string text = Result(name, "rc");
    // atoi stops at the newline that echo wrote, so "3\n" gives 3. A case stopped by the helper's
    // own time limit shows timeout's status, such as 124.
    return text.empty() ? -1 : std::atoi(text.c_str());
}

std::string UmlGuest::Console() const {
    std::string log = ReadWhole(m_work.Path("guest.log"));
    constexpr std::size_t kTail = 4000;
    // The end is kept, as a failure shows there: of 5000 bytes the first 1000 are dropped and
    // "..." marks the cut.
    if (log.size() > kTail) log = "..." + log.substr(log.size() - kTail);
    std::string console = m_console;
    if (console.size() > kTail) console = "..." + console.substr(console.size() - kTail);
    return "guest console:\n" + console + "\nguest log:\n" + log;
}

}  // namespace tessik::e2e
