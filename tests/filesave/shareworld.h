#pragma once

// The shop's file server, for the save tests on a share: Samba's smbd and OpenSSH's
// sshd serve folders of the test's own from a network namespace of the test's own
// (their usual ports, on a loopback that no system service shares), and each PC is a
// client that a Linux desktop mounts a share with: sshfs, smbnetfs, and GNOME's gvfs
// for sftp:// and smb://. Every process the world starts is known by a mark in its
// environment, by descent from one it started, or by running in its network
// namespace: so it is ended, and so the test sees that none is left.

#include "saveworld.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ShareWorld {

using namespace Qt::StringLiterals;
using SaveWorld::isFuseMount;
using SaveWorld::startTied;
using SaveWorld::unmountFuse;
using SaveWorld::waitUntil;

enum class Client { Sshfs, SshfsNoSetstat, Smbnetfs, GvfsSftp, GvfsSmb };

struct ClientInfo {
    Client client;
    const char *name;
};

inline constexpr ClientInfo clients[] = {
    {Client::Sshfs, "sshfs"},
    // A server that refuses setting attributes, as a share with a fixed owner.
    {Client::SshfsNoSetstat, "sshfs, server without setstat"},
    {Client::Smbnetfs, "smbnetfs"},
    {Client::GvfsSftp, "gvfs sftp"},
    {Client::GvfsSmb, "gvfs smb"},
};

inline bool isSmb(Client client) { return client == Client::Smbnetfs || client == Client::GvfsSmb; }

// The sshd ports: 22 as it is, 2222 without setting attributes, 2223 read-only.
inline int sshPort(Client client, bool readOnly)
{
    return readOnly ? 2223 : client == Client::SshfsNoSetstat ? 2222 : 22;
}

// One PC's mount of the share: the quotes folder and the read-only one through it.
struct Pc {
    QString quotes;
    QString readOnly;
    QString role;               // the mark of this PC's processes
    QStringList mountPoints;    // its file systems in user space
    QList<QProcess *> programs; // what it started and keeps
};

class World {
public:
    // Why the world cannot be, or nothing.
    QString start()
    {
        if (!SaveWorld::isRoot())
            return u"needs root: the servers get a network namespace of their own"_s;
        for (const char *program :
             {"unshare", "nsenter", "ip", "tc", "ss", "sshd", "ssh", "ssh-keygen", "ssh-agent",
              "ssh-add", "smbd", "sshfs", "smbnetfs", "gio", "dbus-daemon", "fusermount3"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program), searchPath())
                    .isEmpty())
                return u"%1 is not installed (script/bootstrap test installs it)"_s.arg(
                    QString::fromLatin1(program));
        }
        if (!QFile::exists(gvfsd))
            return gvfsd + u" is not installed (script/bootstrap test installs it)"_s;
        if (!QFile::exists(u"/dev/fuse"_s))
            return u"this machine has no /dev/fuse, which every share client needs"_s;
        if (!m_root.isValid())
            return u"no temporary folder"_s;
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther);
        for (const char *folder : {"srv/quotes", "srv/readonly", "ssh", "smb/state", "pcs", "logs"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));

        // Its loopback as a shop's network is, packets and speed (80 Mbit/s), so that a
        // large save takes long enough to be cut at a chosen moment.
        m_namespace = startTied(u"unshare"_s,
                                {u"--net"_s, u"sh"_s, u"-c"_s,
                                 u"ip link set lo mtu 1500 up && tc qdisc add dev lo root tbf "
                                 u"rate 80mbit burst 32kb latency 50ms && exec sleep 86400"_s},
                                SIGKILL, markedEnvironment(u"namespace"_s), log(u"namespace"_s));
        const QString comm = u"/proc/%1/comm"_s;
        if (!waitUntil(
                [&] {
                    QFile name(comm.arg(m_namespace->processId()));
                    return name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "sleep";
                },
                m_namespace))
            return u"unshare could not make a network namespace"_s;
        m_netns = netnsOf(m_namespace->processId());
        if (const QString why = writeSshConfig(); !why.isEmpty())
            return why;
        writeSmbConfig();
        if (const QString why = startServer(u"sshd"_s); !why.isEmpty())
            return why;
        return startServer(u"smbd"_s);
    }

    ~World() { end(); }

    // Ends every process the world started, and unmounts what it mounted.
    void end()
    {
        unmountAll();
        killMarked({});
        for (QProcess *server : std::as_const(m_servers))
            server->waitForFinished(2000);
        qDeleteAll(m_servers);
        m_servers.clear();
        if (m_namespace)
            m_namespace->waitForFinished(2000);
        delete m_namespace;
        m_namespace = nullptr;
    }

    // The processes of the world still running, as "PID command".
    QStringList running() const
    {
        QStringList found;
        for (const qint64 pid : marked({}))
            found.append(u"%1 %2"_s.arg(pid).arg(commandOf(pid)));
        return found;
    }

    // The folders on the server's disk.
    QString served() const { return m_root.filePath(u"srv/quotes"_s); }
    QString servedReadOnly() const { return m_root.filePath(u"srv/readonly"_s); }

    // Empties the served folders between cases.
    void clearServed() const
    {
        for (const QString &folder : {served(), servedReadOnly()}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
    }

    // Mounts the share on a new PC. Null, with `why`, if it could not.
    Pc *mount(Client client, QString *why)
    {
        const int number = ++m_pcCount;
        auto pc = std::make_unique<Pc>();
        pc->role = u"pc%1"_s.arg(number);
        const QString home = m_root.filePath(u"pcs/%1"_s.arg(number));
        QDir().mkpath(home);
        *why = client == Client::GvfsSftp || client == Client::GvfsSmb
                   ? mountGvfs(client, home, *pc)
               : client == Client::Smbnetfs ? mountSmbnetfs(home, *pc)
                                            : mountSshfs(client, home, *pc);
        m_pcs.push_back(std::move(pc));
        if (!why->isEmpty()) {
            unmount(m_pcs.back().get());
            return nullptr;
        }
        return m_pcs.back().get();
    }

    void unmountAll()
    {
        for (const auto &pc : m_pcs)
            unmount(pc.get());
        m_pcs.clear();
    }

    // The PC pulls the share out at once: its client programs are killed, so that every
    // call through the mount fails.
    void yank(const Pc &pc) const { killMarked(pc.role, SIGKILL); }

    void unmount(Pc *pc) const
    {
        for (const QString &mountPoint : std::as_const(pc->mountPoints))
            unmountFuse(mountPoint, nullptr);
        pc->mountPoints.clear();
        killMarked(pc->role);
        for (QProcess *program : std::as_const(pc->programs))
            program->waitForFinished(2000);
        qDeleteAll(pc->programs);
        pc->programs.clear();
    }

    // The server of the client's kind is killed: every process of it, the connections'
    // among them.
    // Waits until the server holds no connection: a client that went without a word
    // leaves its open files held until then.
    bool serverLetsGo()
    {
        return waitUntil([&] {
            QString connections;
            return runInNamespace(u"probe"_s, {u"ss"_s, u"-Htn"_s, u"state"_s, u"established"_s},
                                  {}, &connections) &&
                   connections.isEmpty();
        });
    }

    void killServer(Client client) const
    {
        killMarked(isSmb(client) ? u"smbd"_s : u"sshd"_s, SIGKILL);
    }
    QString restartServer(Client client)
    {
        return startServer(isSmb(client) ? u"smbd"_s : u"sshd"_s);
    }

private:
    static inline const QString gvfsd = u"/usr/libexec/gvfsd"_s;

    // The system's programs, whatever PATH the test got: sshd and smbd are in sbin.
    static QStringList searchPath()
    {
        QStringList path = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
        path << u"/usr/sbin"_s << u"/usr/bin"_s << u"/sbin"_s << u"/bin"_s;
        return path;
    }

    QString userName() const
    {
        const passwd *entry = ::getpwuid(::geteuid());
        return entry ? QString::fromLocal8Bit(entry->pw_name) : u"root"_s;
    }

    QProcessEnvironment markedEnvironment(const QString &role,
                                          QProcessEnvironment environment = {}) const
    {
        if (environment.isEmpty())
            environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, searchPath().join(u':'));
        environment.insert(u"TALVE_SHARE_WORLD"_s, m_mark + u':' + role);
        return environment;
    }

    // The processes of the world (of `role`, or all): those whose environment carries its
    // mark, those it started, and their descendants (sshd writes its title over its
    // environment), and for the whole world, whatever runs in its network namespace.
    QList<qint64> marked(const QString &role) const
    {
        const QByteArray wanted = "TALVE_SHARE_WORLD=" + m_mark.toLatin1() + ':';
        QHash<qint64, qint64> parents;
        QList<qint64> found;
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || pid == ::getpid())
                continue;
            // "PID (COMMAND) STATE PPID ...": a zombie has ended already.
            QFile stat(u"/proc/%1/stat"_s.arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields =
                stat.readAll().mid(0, 4096).split(')').last().split(' ');
            if (fields.value(1) == "Z")
                continue;
            parents.insert(pid, fields.value(2).toLongLong());
            if ((role.isEmpty() && m_netns != 0 && netnsOf(pid) == m_netns) ||
                (role.isEmpty() ? m_started.contains(pid) : m_started.value(pid) == role)) {
                found.append(pid);
                continue;
            }
            QFile environ(u"/proc/%1/environ"_s.arg(pid));
            if (!environ.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &variable : environ.readAll().split('\0')) {
                if (variable.startsWith(wanted) &&
                    (role.isEmpty() || variable.mid(wanted.size()) == role.toLatin1())) {
                    found.append(pid);
                    break;
                }
            }
        }
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            for (qint64 up = it.value(); up > 1 && !found.contains(it.key());
                 up = parents.value(up)) {
                if (found.contains(up))
                    found.append(it.key());
            }
        }
        return found;
    }

    static quint64 netnsOf(qint64 pid)
    {
        struct stat st = {};
        return ::stat(QFile::encodeName(u"/proc/%1/ns/net"_s.arg(pid)).constData(), &st) == 0
                   ? st.st_ino
                   : 0;
    }

    // Where a role's programs say what they say.
    QString log(const QString &role) const
    {
        return m_root.filePath(u"logs/"_s + role + u".log"_s);
    }

    static QString commandOf(qint64 pid)
    {
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(pid));
        return cmdline.open(QIODevice::ReadOnly)
                   ? QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ').trimmed())
                   : QString();
    }

    // Ends the marked processes: TERM, then KILL for what stays.
    void killMarked(const QString &role, int signal = SIGTERM) const
    {
        for (const qint64 pid : marked(role))
            ::kill(pid_t(pid), signal);
        if (!waitUntil([&] { return marked(role).isEmpty(); })) {
            for (const qint64 pid : marked(role))
                ::kill(pid_t(pid), SIGKILL);
            waitUntil([&] { return marked(role).isEmpty(); });
        }
    }

    // A command in the network namespace.
    QStringList inNamespace(const QStringList &command) const
    {
        return QStringList{u"-t"_s, QString::number(m_namespace->processId()), u"-n"_s, u"--"_s} +
               command;
    }

    QProcess *startInNamespace(const QString &role, const QStringList &command,
                               const QProcessEnvironment &environment = {}, int signal = SIGTERM)
    {
        QProcess *process = startTied(u"nsenter"_s, inNamespace(command), signal,
                                      markedEnvironment(role, environment), log(role));
        if (process->waitForStarted())
            m_started.insert(process->processId(), role);
        return process;
    }

    bool runInNamespace(const QString &role, const QStringList &command,
                        const QProcessEnvironment &environment = {}, QString *output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(markedEnvironment(role, environment));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(u"nsenter"_s, inNamespace(command));
        const bool ran = process.waitForFinished(30000) &&
                         process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(process.readAll()).trimmed();
        return ran;
    }

    static bool writeFile(const QString &path, const QByteArray &text,
                          QFileDevice::Permissions permissions = {})
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
               (permissions == QFileDevice::Permissions() || file.setPermissions(permissions));
    }

    static QByteArray quoted(const QString &path) { return '"' + QFile::encodeName(path) + '"'; }

    QString writeSshConfig()
    {
        const QString ssh = m_root.filePath(u"ssh"_s);
        for (const char *key : {"host", "user"}) {
            if (QProcess::execute(u"ssh-keygen"_s, {u"-q"_s,
                                                    u"-t"_s,
                                                    u"ed25519"_s,
                                                    u"-N"_s,
                                                    {},
                                                    u"-f"_s,
                                                    ssh + u'/' + QLatin1String(key)}) != 0)
                return u"ssh-keygen could not make a key"_s;
        }
        QFile::copy(ssh + u"/user.pub"_s, ssh + u"/authorized_keys"_s);
        const QByteArray config =
            "Port 22\nPort 2222\nPort 2223\nListenAddress 127.0.0.1\n"
            "HostKey " +
            quoted(ssh + u"/host"_s) +
            "\n"
            "AuthorizedKeysFile " +
            quoted(ssh + u"/authorized_keys"_s) +
            "\n"
            "PidFile none\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
            "KbdInteractiveAuthentication no\nSubsystem sftp internal-sftp\n"
            "Match LocalPort 2222\n    ForceCommand internal-sftp -P setstat,fsetstat,lsetstat\n"
            "Match LocalPort 2223\n    ForceCommand internal-sftp -R\n";
        // The client's: the test's key, and no question about the server's.
        const QByteArray client = "Host *\n    IdentityFile " + quoted(ssh + u"/user"_s) +
                                  "\n    IdentitiesOnly yes\n    BatchMode yes\n"
                                  "    StrictHostKeyChecking no\n"
                                  "    UserKnownHostsFile /dev/null\n    LogLevel ERROR\n";
        if (!writeFile(ssh + u"/sshd_config"_s, config) ||
            !writeFile(ssh + u"/ssh_config"_s, client))
            return u"could not write the ssh configuration"_s;
        return {};
    }

    void writeSmbConfig() const
    {
        const QByteArray state = QFile::encodeName(m_root.filePath(u"smb/state"_s));
        QByteArray config = "[global]\n"
                            "interfaces = lo\nbind interfaces only = yes\n"
                            "disable netbios = yes\nserver role = standalone server\n"
                            "map to guest = Bad User\nload printers = no\n"
                            "printcap name = /dev/null\ndisable spoolss = yes\n"
                            "log level = 0\n";
        for (const char *setting : {"lock directory", "state directory", "cache directory",
                                    "private dir", "pid directory", "ncalrpc dir"})
            config += QByteArray(setting) + " = " + state + '\n';
        config += "log file = " + state + "/log.%m\n";
        for (const auto &[share, path, readOnly] :
             {std::tuple{"quotes", served(), "no"}, {"readonly", servedReadOnly(), "yes"}}) {
            config += QByteArray("[") + share + "]\npath = " + QFile::encodeName(path) +
                      "\nread only = " + readOnly +
                      "\nguest ok = yes\nguest only = yes\nforce user = root\n";
        }
        writeFile(m_root.filePath(u"smb/smb.conf"_s), config);
    }

    QString startServer(const QString &role)
    {
        QStringList command;
        if (role == u"sshd"_s) {
            // sshd as root wants its empty privilege separation folder, which Debian's
            // service makes as it starts.
            command = {u"sh"_s, u"-c"_s,
                       u"mkdir -p -m 0755 /run/sshd && exec \"$(command -v sshd)\" -D -E "
                       u"\"$0\" -f \"$1\""_s,
                       m_root.filePath(u"ssh/sshd.log"_s), m_root.filePath(u"ssh/sshd_config"_s)};
        } else {
            // A process group of its own already (startTied), which it signals on leaving.
            command = {u"smbd"_s, u"--foreground"_s, u"--no-process-group"_s,
                       u"--configfile="_s + m_root.filePath(u"smb/smb.conf"_s)};
        }
        QProcess *server = startInNamespace(role, command, {}, SIGKILL);
        m_servers.append(server);
        const int port = role == u"sshd"_s ? 22 : 445;
        QString listening;
        if (!waitUntil(
                [&] {
                    return runInNamespace(role, {u"ss"_s, u"-Hltn"_s, u"sport = :%1"_s.arg(port)},
                                          {}, &listening) &&
                           !listening.isEmpty();
                },
                server))
            return role + u" did not start to listen on the namespace's loopback"_s;
        return {};
    }

    QString mountSshfs(Client client, const QString &home, Pc &pc)
    {
        for (const bool readOnly : {false, true}) {
            const QString mountPoint = home + (readOnly ? u"/readonly"_s : u"/quotes"_s);
            QDir().mkpath(mountPoint);
            QProcess *sshfs = startInNamespace(
                pc.role,
                {u"sshfs"_s, u"-f"_s, u"-F"_s, m_root.filePath(u"ssh/ssh_config"_s), u"-p"_s,
                 QString::number(sshPort(client, readOnly)),
                 u"%1@127.0.0.1:%2"_s.arg(userName(), readOnly ? servedReadOnly() : served()),
                 mountPoint});
            pc.programs.append(sshfs);
            pc.mountPoints.append(mountPoint);
            if (!waitUntil([&] { return isFuseMount(mountPoint); }, sshfs))
                return u"sshfs could not mount the share"_s;
            (readOnly ? pc.readOnly : pc.quotes) = mountPoint;
        }
        return {};
    }

    QString mountSmbnetfs(const QString &home, Pc &pc)
    {
        const QString config = home + u"/.smb"_s;
        QDir().mkpath(config);
        // smbnetfs refuses an authentication line in a file others may read.
        if (!writeFile(config + u"/smbnetfs.conf"_s,
                       "smb_query_browsers false\nauth \"guest\" \"\"\n",
                       QFile::ReadOwner | QFile::WriteOwner))
            return u"could not write smbnetfs's configuration"_s;
        const QString mountPoint = home + u"/smb"_s;
        QDir().mkpath(mountPoint);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        QProcess *smbnetfs =
            startInNamespace(pc.role, {u"smbnetfs"_s, mountPoint, u"-f"_s}, environment);
        pc.quotes = mountPoint + u"/127.0.0.1/quotes"_s;
        pc.readOnly = mountPoint + u"/127.0.0.1/readonly"_s;
        pc.programs.append(smbnetfs);
        pc.mountPoints.append(mountPoint);
        if (!waitUntil([&] { return QFileInfo(pc.quotes).isDir(); }, smbnetfs))
            return u"smbnetfs could not reach the share"_s;
        return {};
    }

    QString mountGvfs(Client client, const QString &home, Pc &pc)
    {
        const QString runtime = home + u"/run"_s;
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + runtime + u"/bus"_s);
        environment.insert(u"SSH_AUTH_SOCK"_s, runtime + u"/agent"_s);
        // No desktop's volume monitors: only the mounts asked for.
        environment.insert(u"GIO_USE_VOLUME_MONITOR"_s, u"unix"_s);

        QProcess *bus =
            startInNamespace(pc.role,
                             {u"dbus-daemon"_s, u"--session"_s, u"--nofork"_s, u"--nosyslog"_s,
                              u"--address=unix:path="_s + runtime + u"/bus"_s},
                             environment);
        // ssh-agent is set-group-ID, which clears the signal it would get at the test's
        // end: a shell that gets it ends the agent.
        QProcess *agent = startInNamespace(
            pc.role,
            {u"sh"_s, u"-c"_s,
             u"ssh-agent -D -a \"$0\" & agent=$!; trap 'kill $agent' TERM; wait $agent"_s,
             runtime + u"/agent"_s},
            environment);
        pc.programs << bus << agent;
        if (!waitUntil([&] { return QFile::exists(runtime + u"/bus"_s); }, bus) ||
            !waitUntil([&] { return QFile::exists(runtime + u"/agent"_s); }, agent))
            return u"the PC's session bus or ssh-agent did not start"_s;
        if (!runInNamespace(pc.role, {u"ssh-add"_s, u"-q"_s, m_root.filePath(u"ssh/user"_s)},
                            environment))
            return u"ssh-add could not hand the key to the agent"_s;
        const QString bridge = runtime + u"/gvfs"_s;
        pc.programs.append(startInNamespace(pc.role, {gvfsd}, environment));
        pc.mountPoints.append(bridge);
        if (!waitUntil([&] { return isFuseMount(bridge); }, pc.programs.last()))
            return u"gvfsd did not mount its FUSE bridge"_s;

        for (const bool readOnly : {false, true}) {
            QUrl url;
            QString folder;
            if (client == Client::GvfsSftp) {
                const int port = sshPort(client, readOnly);
                url.setScheme(u"sftp"_s);
                url.setUserName(userName());
                url.setHost(u"127.0.0.1"_s);
                if (port != 22)
                    url.setPort(port);
                url.setPath(readOnly ? servedReadOnly() : served());
                folder = bridge + u"/sftp:host=127.0.0.1,"_s +
                         (port != 22 ? u"port=%1,"_s.arg(port) : QString()) + u"user="_s +
                         userName() + url.path();
            } else {
                url = QUrl(readOnly ? u"smb://127.0.0.1/readonly"_s : u"smb://127.0.0.1/quotes"_s);
                folder = bridge + u"/smb-share:server=127.0.0.1,share="_s +
                         (readOnly ? u"readonly"_s : u"quotes"_s);
            }
            QString said;
            QStringList command{u"gio"_s, u"mount"_s};
            if (client == Client::GvfsSmb)
                command << u"-a"_s;
            if (!runInNamespace(pc.role, command << url.toString(QUrl::FullyEncoded), environment,
                                &said))
                return u"gio mount %1: %2"_s.arg(url.toString(), said);
            (readOnly ? pc.readOnly : pc.quotes) = folder;
        }
        if (!waitUntil([&] { return QFileInfo(pc.quotes).isDir(); }))
            return u"gvfs's FUSE bridge did not show the share"_s;
        return {};
    }

    QTemporaryDir m_root;
    QString m_mark = QString::number(QRandomGenerator::global()->generate64(), 36);
    QProcess *m_namespace = nullptr;
    quint64 m_netns = 0;
    QHash<qint64, QString> m_started; // the role of each program the world started
    QList<QProcess *> m_servers;
    std::vector<std::unique_ptr<Pc>> m_pcs;
    int m_pcCount = 0;
};

} // namespace ShareWorld
