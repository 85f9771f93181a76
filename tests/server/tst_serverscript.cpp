/*
 * Runs scripts/firebird-server as root on port 3061 under a temporary root folder, once for each
 * of five prepared layouts and once on a fresh folder. For every prepared layout the start must
 * fail with output containing "refus". Afterwards the planted file must still read "keep", the
 * spare folder must still be root's, mode 0755 and empty, and nothing may listen on the port. The
 * fresh case starts, queries status and stops, then checks who owns root, conf and db and who may
 * write there. initTestCase skips unless running as root with Firebird installed and the port
 * free.
 */
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// scripts/firebird-server runs as root: it works only in a folder of its own
// that nobody else can write to or swap, and refuses any other, touching
// nothing in it. Runs its own server on another port and folder than the
// shared test server.
class TestServerScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void refusesFoldersItDoesNotOwn_data();
    void refusesFoldersItDoesNotOwn();
    void startsInAFreshPrivateFolder();

private:
    // code stays -1 when the script timed out or did not exit normally; output holds stdout and
    // stderr merged.
    struct Run {
        int code = -1;
        QByteArray output;
    };
    // An empty dbDir removes EXPEDORA_FB_SERVER_DIR from the inherited environment, so a value
    // exported for the shared test server never reaches this run.
    Run script(const QString &command, const QString &root, const QString &dbDir = {}) const;
    static bool portOpen();
};

namespace {

// Port of this test's own server, kept apart from the shared one.
constexpr quint16 Port = 3061;
// uid given to planted files so that they belong to a user other than root.
constexpr uid_t Nobody = 65534;

// lstat reports a symlink's own owner rather than its target's; returns "missing" when the path
// does not exist.
QString owner(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QString::number(st.st_uid);
}

// Keeps the permission bits, including setuid, setgid and sticky, and drops the file type; a
// failed lstat leaves st zeroed, giving 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A failed QVERIFY returns from this helper only, not from the calling test.
void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// "missing" differs from the "keep" written by the test, so a deleted file fails the comparison.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

} // namespace

void TestServerScript::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the server script runs as root");
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/firebird")))
        QSKIP("no Firebird server installed");
    // A listener already on 3061 would make the closing !portOpen checks meaningless.
    if (portOpen())
        QSKIP("port 3061 is taken");
}

TestServerScript::Run TestServerScript::script(const QString &command, const QString &root, const QString &dbDir) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EXPEDORA_FB_SERVER_PORT"), QString::number(Port));
    env.insert(QStringLiteral("EXPEDORA_FB_SERVER_ROOT"), root);
    if (dbDir.isEmpty())
        env.remove(QStringLiteral("EXPEDORA_FB_SERVER_DIR"));
    else
        env.insert(QStringLiteral("EXPEDORA_FB_SERVER_DIR"), dbDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TestDatabase::sourceDir() + QStringLiteral("/scripts/firebird-server"), {command});
    Run r;
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.output = p.readAll();
    return r;
}

// A successful loopback connect means something listens on the port; if socket fails, connect on
// -1 fails too, so the port reads as closed.
bool TestServerScript::portOpen()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return open;
}

void TestServerScript::refusesFoldersItDoesNotOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("planted by another user") << "planted";
    QTest::newRow("root's, writable by everyone") << "world-writable";
    QTest::newRow("a link to a folder") << "link";
    QTest::newRow("under a folder others can write to") << "open parent";
    QTest::newRow("database folder is a link") << "database link";
}

void TestServerScript::refusesFoldersItDoesNotOwn()
{
    QFETCH(QString, kind);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Sets base to 0755 so that only the "open parent" row presents a parent folder others can
    // write to.
    QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString root = base.filePath(QStringLiteral("fb"));
    // what an attacker would like root to write over or hand to the server's user
    const QString victim = base.filePath(QStringLiteral("victim"));
    const QString victimDir = base.filePath(QStringLiteral("victim-dir"));
    write(victim, "keep");
    QVERIFY(QDir().mkdir(victimDir));
    QString dbDir;

    // Root owned by another user, holding links named like the script's files that point at victim
    // and victimDir, with the lock link itself also owned by that user.
    if (kind == "planted") {
        QVERIFY(QDir().mkdir(root));
        QVERIFY(QFile::link(victim, root + QStringLiteral("/control.lock")));
        QVERIFY(QFile::link(victimDir, root + QStringLiteral("/conf")));
        QVERIFY(QFile::link(victimDir, root + QStringLiteral("/db")));
        QCOMPARE(::lchown(QFile::encodeName(root + "/control.lock").constData(), Nobody, Nobody), 0);
        QCOMPARE(::chown(QFile::encodeName(root).constData(), Nobody, Nobody), 0);
    } else if (kind == "world-writable") {
        QVERIFY(QDir().mkdir(root));
        QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0777), 0);
        QVERIFY(QFile::link(victim, root + QStringLiteral("/control.lock")));
    } else if (kind == "link") {
        // The root path itself is a symlink to victimDir.
        QVERIFY(QFile::link(victimDir, root));
    } else if (kind == "open parent") {
        // Root does not exist yet, but its parent is writable by everyone.
        QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0777), 0);
    } else if (kind == "database link") {
        // Root is fresh, but the database folder given in the environment is a link to victimDir.
        dbDir = base.filePath(QStringLiteral("db-link"));
        QVERIFY(QFile::link(victimDir, dbDir));
    }

    const Run start = script(QStringLiteral("start"), root, dbDir);
    const bool started = start.code == 0;
    // A server started by mistake is stopped before the checks, so a failing row does not leave it
    // holding port 3061.
    if (started)
        script(QStringLiteral("stop"), root, dbDir);
    QVERIFY2(!started, start.output.constData());
    QVERIFY2(start.output.contains("refus"), start.output.constData());
    // Nothing reached through the links was written, re-owned, re-moded or filled.
    QCOMPARE(read(victim), QByteArray("keep"));
    QCOMPARE(owner(victimDir), QStringLiteral("0"));
    QCOMPARE(modeOf(victimDir), mode_t(0755));
    QVERIFY(QDir(victimDir).isEmpty());
    QVERIFY(!portOpen());
}

void TestServerScript::startsInAFreshPrivateFolder()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // The parent is made 0755 so it passes the script's checks and the start is expected to
    // succeed.
    QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString root = base.filePath(QStringLiteral("fb"));

    const Run start = script(QStringLiteral("start"), root);
    QVERIFY2(start.code == 0, start.output.constData());
    const Run status = script(QStringLiteral("status"), root);
    const Run stop = script(QStringLiteral("stop"), root);
    QVERIFY2(status.code == 0, status.output.constData());
    QVERIFY2(stop.code == 0, stop.output.constData());

    for (const QString &folder : {root, root + QStringLiteral("/conf")}) {
        QCOMPARE(owner(folder), QStringLiteral("0"));
        // 0022 masks the group and other write bits.
        QCOMPARE(modeOf(folder) & 0022, mode_t(0)); // nobody else writes there
    }
    const struct passwd *firebird = ::getpwnam("firebird");
    QVERIFY(firebird);
    // The database folder is handed to the firebird account instead of root.
    QCOMPARE(owner(root + QStringLiteral("/db")), QString::number(firebird->pw_uid));
    QVERIFY(!portOpen());
}

QTEST_GUILESS_MAIN(TestServerScript)
#include "tst_serverscript.moc"
