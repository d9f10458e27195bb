#pragma once
// A small FAT, exFAT or NTFS volume mounted through FUSE for a test's
// lifetime: this kernel has no driver of its own for them, Debian's FUSE file
// systems stand in (fusefat; exfat-fuse over a loop device, which it needs;
// ntfs-3g with windows_names, as desktops mount NTFS). Mounting needs root
// and /dev/fuse; where either or a tool is missing, WhyNot() says why and the
// test skips. Header-only, so every test program can use it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/kernel_waits.h"
#include "support/temp_tree.h"

namespace tessik::test {

enum class FuseKind { Fat, Exfat, Ntfs };

inline const char* FuseKindName(FuseKind kind) {
    switch (kind) {
        case FuseKind::Fat: return "fusefat";
        case FuseKind::Exfat: return "exfat-fuse";
        case FuseKind::Ntfs: return "ntfs-3g";
    }
    return "?";
}

// Names the volume in a parameterised test's name, the same in every build.
inline void PrintTo(FuseKind kind, std::ostream* os) { *os << FuseKindName(kind); }

class FuseVolume {
public:
    // With Daemon::Held, the FUSE program runs in the foreground as a child
    // of the test (fusefat only), so that KillDaemon() can take the volume
    // away under a run as a pulled drive does.
    enum class Daemon { Detached, Held };

    explicit FuseVolume(FuseKind kind, Daemon daemon = Daemon::Detached) {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = "no /dev/fuse here";
            return;
        }
        if (!RunningAsRoot()) {
            m_why = "mounting a FUSE volume needs root";
            return;
        }
        const std::string image = m_tree.Path("volume.img");
        m_mount = m_tree.Path("mnt");
        m_tree.MakeDir("mnt");
        if (!Run("truncate -s 64M '" + image + "'")) {
            m_why = "cannot make the volume's image";
            return;
        }
        std::string device = image;
        switch (kind) {
            case FuseKind::Fat:
                if (!Tool("mkfs.vfat") || !Tool("fusefat")) return;
                if (!Run("mkfs.vfat -F 32 '" + image + "'")) { Fail("mkfs.vfat failed"); return; }
                if (daemon == Daemon::Held) {
                    StartHeld({"fusefat", "-f", "-o", "rw+", image, m_mount});
                } else {
                    Run("fusefat -o rw+ '" + image + "' '" + m_mount + "'");
                }
                break;
            case FuseKind::Exfat:
                if (!Tool("mkfs.exfat") || !Tool("mount.exfat-fuse") || !Tool("losetup")) return;
                if (!Run("mkfs.exfat '" + image + "'")) { Fail("mkfs.exfat failed"); return; }
                m_loop = Output("losetup -f --show '" + image + "'");
                if (m_loop.empty()) { Fail("no loop device for exfat-fuse, which needs a block device"); return; }
                Run("mount.exfat-fuse '" + m_loop + "' '" + m_mount + "'");
                break;
            case FuseKind::Ntfs:
                if (!Tool("mkntfs") || !Tool("ntfs-3g")) return;
                if (!Run("mkntfs -F -Q '" + image + "'")) { Fail("mkntfs failed"); return; }
                Run("ntfs-3g -o windows_names '" + image + "' '" + m_mount + "'");
                break;
        }
        // A held daemon mounts while it starts; a detached one has mounted
        // once its program returned.
        if (!AwaitMountTable([this] { return IsMounted(); }, std::chrono::seconds(5))) {
            Fail(std::string(FuseKindName(kind)) + " did not mount");
            return;
        }
        m_mounted = true;
    }

    // Kills the held daemon: every call on the volume fails from now on
    // ("Transport endpoint is not connected").
    void KillDaemon() {
        if (m_daemon <= 0) return;
        kill(m_daemon, SIGKILL);
        waitpid(m_daemon, nullptr, 0);
        m_daemon = 0;
    }

    ~FuseVolume() {
        if (m_mounted) Run("umount '" + m_mount + "' || umount -l '" + m_mount + "'");
        KillDaemon();
        if (!m_loop.empty()) Run("losetup -d '" + m_loop + "'");
    }
    FuseVolume(const FuseVolume&) = delete;
    FuseVolume& operator=(const FuseVolume&) = delete;

    // Empty once mounted; otherwise why the volume could not be had.
    const std::string& WhyNot() const { return m_why; }
    const std::string& Root() const { return m_mount; }
    std::string Path(const std::string& relative) const { return m_mount + "/" + relative; }

private:
    static bool Run(const std::string& command) {
        return std::system(("timeout 60 " + command + " >/dev/null 2>&1").c_str()) == 0;
    }
    static std::string Output(const std::string& command) {
        std::string text;
        if (FILE* pipe = popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
            pclose(pipe);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }
    bool Tool(const std::string& name) {
        if (std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0) return true;
        m_why = name + " is not installed (scripts/setup installs it)";
        return false;
    }
    void Fail(const std::string& why) { m_why = why; }
    bool IsMounted() const {
        struct stat mounted {};
        struct stat parent {};
        return stat(m_mount.c_str(), &mounted) == 0 && stat(m_tree.Root().c_str(), &parent) == 0 &&
               mounted.st_dev != parent.st_dev;
    }
    void StartHeld(std::vector<std::string> argv) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> args;
            for (std::string& arg : argv) args.push_back(arg.data());
            args.push_back(nullptr);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execvp(args[0], args.data());
            _exit(127);
        }
        m_daemon = pid;
    }

    TempTree m_tree;
    std::string m_mount;
    std::string m_loop;
    std::string m_why;
    bool m_mounted = false;
    pid_t m_daemon = 0;
};

}  // namespace tessik::test
