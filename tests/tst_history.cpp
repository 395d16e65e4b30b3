// 雷达历史 in a file and on a team's PostgreSQL server: the entries come back in order with their
// fingerprints, each radar with its own chain, and as JSON lines; a hand edit (an entry changed,
// deleted or inserted) is named at the entry where it happened by `--history --check`; a file
// that is not ours, is newer or is locked is refused and left as it was; a write that cannot be
// done says why and leaves the chain whole; an older file is brought up to date. As
// tst_history_pg (on the server CTest starts, named in RADAR_PG_TEST_DIR) the first two tables
// run on the server, and: the setting names the store shown; two laptops writing one radar at
// once keep one chain; entries written while the server is away arrive once each, in order (also
// after a crash between sending and striking one); refusals keep the entry and hide the password.
#include "testsupport.h"

#include "historycommands.h"
#include "radarhistory.h"
#include "scenefile.h"

#include <optional>

namespace {
const QString A = QStringLiteral("0205000703"), B = QStringLiteral("0101000001");
const QString Waits = QStringLiteral("；这条记录已留在本机，等服务器可用时发送");

// The server of the PostgreSQL pass; absent in the SQLite pass. control("halt") stops it as a
// server gone away, control("resume") brings it back.
struct TestServer {
    QString folder = qEnvironmentVariable("RADAR_PG_TEST_DIR"), options;
    bool given() const { return !folder.isEmpty(); }
    bool psql(const QString &sql) const
    {
        return QProcess::execute("psql", {"-X", "-q", "-w", "-v", "ON_ERROR_STOP=1", options, "-c", sql}) == 0;
    }
    bool control(const char *command) const
    {
        return QProcess::execute(qEnvironmentVariable("RADAR_PG_TEST_SCRIPT"), {command, folder}) == 0;
    }
};

HistoryEntry entry(const QString &serial, const char *action, const char *result, quint16 alarmCm = 150,
                   const QJsonObject &details = {})
{
    HistoryEntry e;
    e.serial = serial;
    e.deviceType = 1;
    e.station = 2;
    e.action = QString::fromLatin1(action);
    e.result = QString::fromLatin1(result);
    e.details = details;
    e.setSceneAfter(radarlink::SceneFile{1, radarlink::WireScene{600, 0, 0, alarmCm, 0, 0, 100, {}, 0, 0, 0}});
    return e;
}

// Radar A: ids 1, 3, 5, 6, 7; radar B: ids 2, 4, 8.
void fill(const RadarHistory::Settings &settings)
{
    RadarHistory history;
    QVERIFY(history.open(settings));
    for (HistoryEntry e : {entry(A, HistoryAction::Readback, HistoryResult::Ok, 200),
                           entry(B, HistoryAction::Readback, HistoryResult::Ok, 200),
                           entry(A, HistoryAction::SceneSent, HistoryResult::Ok),
                           entry(B, HistoryAction::FlashSaved, HistoryResult::Ok, 200),
                           entry(A, HistoryAction::Accepted, HistoryResult::Ok, 150, {{"name", "王工"}, {"note", "首次验收"}}),
                           entry(A, HistoryAction::SceneSent, HistoryResult::Failed, 150, {{"step", "alarm_area"}}),
                           entry(A, HistoryAction::StationChanged, HistoryResult::Ok),
                           entry(B, HistoryAction::Verified, HistoryResult::Different, 200)})
        QVERIFY2(history.record(e), qPrintable(history.errorText()));
}

// What `radar-config --history [--check] [SERIAL]` prints, both streams, and its exit status.
QPair<int, QString> command(const RadarHistory::Settings &settings, bool check, const QString &serial = QString())
{
    QString printed;
    QTextStream out(&printed), err(&printed);
    const int status = historycommands::runHistoryCommand(settings, serial, check, out, err);
    out.flush();
    err.flush();
    return {status, printed};
}
} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    TestServer server;
    QString path() const { return folder.filePath(RadarHistory::defaultPath()); }
    // The history of this pass: the file, or the server with the file for the waiting entries.
    RadarHistory::Settings settings(const QString &in = QString()) const
    {
        RadarHistory::Settings settings;
        settings.localPath = in.isEmpty() ? path() : QDir(in).filePath(RadarHistory::defaultPath());
        settings.server = server.options;
        return settings;
    }
    // A hand edit, with sqlite3 or psql.
    bool edit(const QString &statement)
    {
        return server.given() ? server.psql(statement) : SqliteByHand(path(), {statement}).ok;
    }

private slots:
    void initTestCase()
    {
        installWarningGuard();
        if (!server.given())
            return;
        QFile connection(server.folder + QLatin1String("/connection"));
        QVERIFY2(connection.open(QIODevice::ReadOnly), "the test server's options are missing: is it running?");
        server.options = QString::fromUtf8(connection.readAll()).trimmed();
        qputenv("PGPASSFILE", QFile::encodeName(server.folder + QLatin1String("/pgpass")));
    }
    void init()
    {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
        if (server.given())
            QVERIFY(server.psql(QStringLiteral("DROP TABLE IF EXISTS history_meta, entries, radars, waiting")));
    }

    void entriesComeBackInOrderPerRadar()
    {
        fill(settings());
        RadarHistory history;
        QVERIFY(history.open(settings(), RadarHistory::Missing::Refuse));
        QStringList actions, fingerprints;
        for (const HistoryEntry &e : history.entriesOf(A))
            actions << QString::number(e.id) + e.action + e.result, fingerprints << e.fingerprintAfter;
        QCOMPARE(actions, QStringList({"7station_changedok", "6scene_sentfailed", "5acceptedok", "3scene_sentok",
                                       "1readbackok"}));
        // Alarm at 1.50 m and at 2.00 m, as Python's zlib gives them over the five writes.
        QCOMPARE(fingerprints, QStringList({"F7D99E48", "F7D99E48", "F7D99E48", "F7D99E48", "4B492830"}));
        const QVector<RadarSummary> radars = history.radars();
        QCOMPARE(radars.size(), 2);
        QCOMPARE(radars[0].serial + radars[1].serial, B + A);
        QVERIFY(!radars[0].lastAcceptance);
        QCOMPARE(radars[1].lastAcceptance->details.value("name").toString(), QStringLiteral("王工"));
        QCOMPARE(history.lastAcceptance(A)->id, qint64(5));
        // Radar B's chain starts afresh although A's entries lie between.
        QVERIFY(history.entriesOf(B).constLast().previousHash.isEmpty());
        QCOMPARE(command(settings(), true), qMakePair(0, QStringLiteral("雷达历史完整：已检查 8 条记录\n")));

        const QPair<int, QString> printed = command(settings(), false, B);
        QCOMPARE(printed.first, 0);
        const QStringList lines = printed.second.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        const QJsonObject last = QJsonDocument::fromJson(lines.constLast().toUtf8()).object();
        for (const char *key : {"time", "user", "action", "serial", "station", "device_type", "fingerprint", "result"})
            QVERIFY2(last.contains(QLatin1String(key)), key);
        QCOMPARE(last.value("action").toString() + last.value("result").toString() + last.value("serial").toString()
                     + last.value("fingerprint").toString(),
                 "verifieddifferent" + B + "4B492830");
        QCOMPARE(last.value("scene").toObject().value("alarm_far_cm").toInt(), 200);
    }

    void handEditsAreNamed_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("named");
        QTest::newRow("an entry's scene changed")
            << "UPDATE entries SET scene_after = replace(scene_after, '\"alarm_far_cm\":150', '\"alarm_far_cm\":250')"
               " WHERE id = 5"
            << "雷达 0205000703 的记录 #5 被改动过：内容与其哈希不符";
        QTest::newRow("an entry deleted") << "DELETE FROM entries WHERE id = 3"
                                          << "雷达 0205000703 的记录链在记录 #5 处断开：之前有记录被删除，或这一条是后来插入的";
        QTest::newRow("an entry inserted")
            << "INSERT INTO entries (time_ms, local_time, user_name, computer, serial, device_type, station, action,"
               " fingerprint_before, fingerprint_after, scene_after, result, details, previous_hash, hash, uid)"
               " SELECT time_ms + 1, local_time, user_name, computer, serial, device_type, station, 'accepted',"
               " fingerprint_before, fingerprint_after, scene_after, result, details, previous_hash, hash, uid || 'x'"
               " FROM entries WHERE id = 7"
            << "雷达 0205000703 的记录 #9 是在最后一条记录之后另外加入的";
        QTest::newRow("the last entry deleted") << "DELETE FROM entries WHERE id = 8"
                                                << "雷达 0101000001 的最后一条记录 #8 被删除了";
    }
    void handEditsAreNamed()
    {
        QFETCH(QString, statement);
        QFETCH(QString, named);
        fill(settings());
        QVERIFY(edit(statement));
        QCOMPARE(command(settings(), true), qMakePair(3, named + '\n'));
        // The other radar's chain still holds.
        QCOMPARE(command(settings(), true, named.contains(A) ? B : A).first, 0);
    }

    void foreignNewerAndLockedFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QString() << "不是雷达历史文件：%1";
        QTest::newRow("a recording") << "CREATE TABLE frames (frame INTEGER)" << "不是雷达历史文件：%1";
        QTest::newRow("newer schema") << "UPDATE history_meta SET value = '3' WHERE name = 'version'"
                                      << "雷达历史文件的格式版本 3 比本程序新（本程序支持到 2）：%1";
        QTest::newRow("locked") << "BEGIN EXCLUSIVE" << "雷达历史文件正被另一个程序锁定：%1";
    }
    void foreignNewerAndLockedFilesAreLeftAlone()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        if (statement.isEmpty())
            QVERIFY(writeFile(path(), "radar,station\n0205000703,2\n"));
        else if (!statement.contains(QLatin1String("frames")))
            fill(settings());
        std::optional<SqliteByHand> other;
        if (!statement.isEmpty())
            QVERIFY(other.emplace(path(), QStringList{statement}).ok);
        const QByteArray before = fileBytes(path());
        RadarHistory history;
        QVERIFY(!history.open(path()));
        QCOMPARE(history.errorText(), message.arg(path()));
        QCOMPARE(fileBytes(path()), before);
    }

    // Another program holding the write lock makes one write fail with the reason; the next
    // one, after it let go, is chained as if nothing had happened.
    void aFailedWriteSaysWhyAndKeepsTheChain()
    {
        RadarHistory history;
        QVERIFY(history.open(path()));
        HistoryEntry first = entry(A, HistoryAction::Readback, HistoryResult::Ok);
        QVERIFY(history.record(first));
        {
            const SqliteByHand locker(path(), {QStringLiteral("BEGIN EXCLUSIVE")});
            QVERIFY(locker.ok);
            HistoryEntry blocked = entry(A, HistoryAction::SceneSent, HistoryResult::Ok);
            QVERIFY(!history.record(blocked));
            QCOMPARE(history.errorText(), QStringLiteral("雷达历史文件正被另一个程序锁定：") + path());
            QCOMPARE(blocked.id, qint64(0));
        }
        HistoryEntry next = entry(A, HistoryAction::SceneSent, HistoryResult::Ok);
        QVERIFY2(history.record(next), qPrintable(history.errorText()));
        QCOMPARE(next.previousHash, first.hash);
        QCOMPARE(history.entriesOf(A).size(), 2);
        QVERIFY(history.checkAll().whole());
    }

    // A file of the first version: its entries get uids, and the chain and the next write hold.
    void aVersion1FileIsBroughtUp()
    {
        fill(settings());
        QVERIFY(SqliteByHand(path(), {"DROP INDEX entries_by_uid", "ALTER TABLE entries DROP COLUMN uid", "DROP TABLE waiting",
                                      "UPDATE history_meta SET value = '1' WHERE name = 'version'"})
                    .ok);
        QCOMPARE(command(settings(), true), qMakePair(0, QStringLiteral("雷达历史完整：已检查 8 条记录\n")));
        RadarHistory history;
        QVERIFY(history.open(path()));
        HistoryEntry next = entry(A, HistoryAction::Verified, HistoryResult::Equal);
        QVERIFY2(history.record(next), qPrintable(history.errorText()));
        QCOMPARE(command(settings(), true), qMakePair(0, QStringLiteral("雷达历史完整：已检查 9 条记录\n")));
    }

    // Two laptops, two processes, writing radar A at the same moment and a radar of their own.
    void twoLaptopsShareOneHistory()
    {
        const QString writer = QCoreApplication::applicationDirPath() + QLatin1String("/history_writer");
        QTemporaryDir laptops[2];
        QProcess writers[2];
        const QStringList own = {QStringLiteral("0300000001"), QStringLiteral("0300000002")};
        for (int i = 0; i < 2; ++i)
            writers[i].start(writer, {laptops[i].path(), server.options, QStringLiteral("laptop %1").arg(i), "25", A,
                                      own[i]});
        for (QProcess &w : writers)
            QVERIFY2(w.waitForReadyRead(10000) && w.readLine() == "ready\n", w.readAll().constData());
        for (QProcess &w : writers)
            QVERIFY(w.write("go\n") == 3 && w.waitForBytesWritten());
        for (QProcess &w : writers) {
            QVERIFY(w.waitForFinished(30000));
            QVERIFY2(w.exitCode() == 0, w.readAll().constData());
        }
        for (QTemporaryDir &laptop : laptops) {
            RadarHistory history;
            QVERIFY(history.open(settings(laptop.path())));
            QMap<QString, int> byWriter;
            for (const HistoryEntry &e : history.entriesOf(A))
                ++byWriter[e.details.value("writer").toString()];
            QCOMPARE(byWriter, (QMap<QString, int>{{"laptop 0", 25}, {"laptop 1", 25}}));
            QCOMPARE(history.checkAll().text(), QStringLiteral("雷达历史完整：已检查 100 条记录"));
        }
    }

    // The server stops in the middle of a session and comes back; meanwhile the laptop crashed
    // once between sending an entry and striking it from its queue.
    void entriesWaitWhileTheServerIsAwayAndArriveOnce()
    {
        RadarHistory history;
        QVERIFY(history.open(settings()));
        HistoryEntry e = entry(A, HistoryAction::Readback, HistoryResult::Ok);
        QVERIFY(history.record(e) && e.id > 0);
        QVERIFY(server.control("halt"));
        int waiting = 0;
        for (HistoryEntry away : {entry(A, HistoryAction::SceneSent, HistoryResult::Ok),
                                  entry(B, HistoryAction::Readback, HistoryResult::Ok),
                                  entry(A, HistoryAction::FlashSaved, HistoryResult::Ok)}) {
            QVERIFY(history.record(away));
            QCOMPARE(away.id, qint64(0));
            QCOMPARE(history.waitingCount(), ++waiting);
            QVERIFY2(history.errorText().endsWith(Waits), qPrintable(history.errorText()));
        }
        QVERIFY(SqliteByHand(path(), {"CREATE TABLE kept AS SELECT * FROM waiting ORDER BY seq LIMIT 1"}).ok);
        QVERIFY(server.control("resume"));
        QVERIFY2(history.flushWaiting(), qPrintable(history.errorText()));
        QCOMPARE(history.waitingCount(), 0);
        QVERIFY(SqliteByHand(path(), {"INSERT INTO waiting SELECT * FROM kept"}).ok);
        QCOMPARE(history.waitingCount(), 1);
        e = entry(A, HistoryAction::Verified, HistoryResult::Equal);
        QVERIFY(history.record(e) && e.id > 0);
        QCOMPARE(history.waitingCount(), 0);
        QStringList actions;
        for (const HistoryEntry &written : history.entriesOf(A))
            actions.prepend(written.action);
        QCOMPARE(actions, QStringList({"readback", "scene_sent", "flash_saved", "verified"}));
        QCOMPARE(history.checkAll().text(), QStringLiteral("雷达历史完整：已检查 5 条记录"));
    }

    // history/database as an operator writes it into radar-config.ini (%s: the test server's
    // options), PGPASSWORD, the store the window shows and why it cannot be used: the entry
    // waits, no password is ever shown, and with the setting put right the entry arrives.
    void refusalsKeepTheEntry_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("said");
        const QString bad = QStringLiteral("PostgreSQL 数据库（history/database 的设置无效）");
        const QString here = "PostgreSQL 数据库 radar@" + server.options.section(' ', 0, 0).mid(5) + ":5432/";
        QTest::newRow("url, closed port") << "postgresql://radar@127.0.0.1:1/radar_history?sslmode=disable"
                                          << QByteArray() << "PostgreSQL 数据库 radar@127.0.0.1:1/radar_history"
                                          << "无法连接雷达历史数据库 radar@127.0.0.1:1/radar_history：connection to server at";
        QTest::newRow("options, quoted") << "\"host=/nonexistent port=5433 dbname='radar history' user=qa\""
                                         << QByteArray() << "PostgreSQL 数据库 qa@/nonexistent:5433/radar history"
                                         << "无法连接雷达历史数据库 qa@/nonexistent:5433/radar history：";
        QTest::newRow("another database") << "mysql://radar@127.0.0.1/radar" << QByteArray() << bad
                                          << "history/database 的设置既不是 postgresql:// 网址，也不是 key=value 形式的连接参数";
        QTest::newRow("password in the url") << "postgresql://radar:Wr0ng-Pa55@127.0.0.1:1/radar_history"
                                             << QByteArray() << bad << "history/database 的设置里不能写密码：请用环境变量 PGPASSWORD 或 .pgpass 文件";
        QTest::newRow("wrong password") << "%s" << QByteArray("Wr0ng-Pa55") << here + "radar_history"
                                        << "password authentication failed for user \"radar\"";
        QTest::newRow("missing database") << "%s dbname=no_such_history" << QByteArray() << here + "no_such_history"
                                          << "database \"no_such_history\" does not exist";
    }
    void refusalsKeepTheEntry()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, password);
        QFETCH(QString, store);
        QFETCH(QString, said);
        const QString ini = folder.filePath(QStringLiteral("radar-config.ini"));
        value.replace(QLatin1String("%s"), server.options);
        QVERIFY(writeFile(ini, "[history]\ndatabase=" + value.toUtf8()));
        RadarHistory::Settings named = RadarHistory::Settings::fromIni(ini);
        named.localPath = path();
        if (!password.isEmpty())
            qputenv("PGPASSWORD", password);
        RadarHistory history;
        QVERIFY(history.open(named));
        HistoryEntry kept = entry(A, HistoryAction::SceneSent, HistoryResult::Ok);
        QVERIFY(history.record(kept));
        qunsetenv("PGPASSWORD");
        QCOMPARE(history.storeText(), store);
        const QString text = history.errorText();
        QVERIFY2(text.contains(said) && text.endsWith(Waits), qPrintable(text));
        QVERIFY(!(text + history.storeText()).contains(QLatin1String("Wr0ng-Pa55")));
        QCOMPARE(history.waitingCount(), 1);
        history.close();
        QVERIFY(history.open(settings()) && history.flushWaiting());
        QCOMPARE(history.entriesOf(A).size(), 1);
    }
};

RADAR_TEST_MAIN(TestHistory)
#include "tst_history.moc"
