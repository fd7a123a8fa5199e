// The line database against a real PostgreSQL server: runs stored whole and once, a printer's
// history read back, the schema made, upgraded and refused when newer, the station role that may
// add runs but never change one, and the sender that leaves runs waiting while the database is
// away.

#include "record/line_database.h"

#include <gtest/gtest.h>

#include <thread>

#include "record/line_sender.h"
#include "record/local_record.h"
#include "support/postgres_server.h"
#include "support/record_runs.h"

namespace {

using record::LineDatabase;
using record::ServiceRecordEntry;
using testing_support::PostgresServer;

PostgresServer& Server() {
  static PostgresServer server;
  return server;
}

ServiceRecordEntry MakeRun(const std::string& serial, const std::string& time, int function) {
  return testing_support::SampleRun(serial, time, function);
}

class LineDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Server().WhyNot().empty()) GTEST_SKIP() << Server().WhyNot();
    static int made = 0;
    database = Server().CreateDatabase("line_" + std::to_string(::getpid()) + "_" +
                                       std::to_string(++made));
    connection = Server().Connection(database);
  }
  std::unique_ptr<LineDatabase> Open(const std::string& with = "") {
    std::string error;
    auto opened = LineDatabase::Open(with.empty() ? connection : with, {}, &error);
    EXPECT_TRUE(opened) << error;
    return opened;
  }
  std::string Sql(const std::string& sql) { return Server().Psql(database, sql); }

  std::string database;
  std::string connection;
};

// Texts as technicians and messages write them, limits on one side only, values that are no
// round number: all come back exactly as they went in, and a run sent twice is there once.
TEST_F(LineDatabaseTest, ARunComesBackWholeAndIsTakenOnce) {
  ServiceRecordEntry run = MakeRun("AB12345678", "2026-12-09 10:00:00", 210060);
  run.messages = {"Say \"yes\", {or} \\no\\", "Zeile mit Umlaut: \xC3\xA4, and\na break", ""};
  run.measurements = {record::Judge("CR current", 0.1 + 0.2, "A", 0.25, 1.5),
                      record::Judge("AID run 2 sum", 12, "", 10, std::nullopt),
                      record::Judge("DE64", 0.2, "", std::nullopt, 0.15)};
  ServiceRecordEntry older = MakeRun("AB12345678", "2026-12-08 09:00:00", 310230);
  older.station = "L1-01-J01";
  ServiceRecordEntry other = MakeRun("ZZ99999999", "2026-12-09 11:00:00", 310230);
  const auto line = Open();
  std::string error;
  for (const auto& entry : {older, run, run, other})
    ASSERT_TRUE(line->Insert(entry, &error)) << error;
  EXPECT_EQ(line->History("AB12345678", &error), (std::vector<ServiceRecordEntry>{run, older}));
  EXPECT_EQ(Sql("SELECT count(*) FROM grelt_line.runs"), "3");
  EXPECT_EQ(Sql("SELECT count(*) FROM grelt_line.measurements"), "3");
  EXPECT_EQ(Sql("SELECT count(*) FROM grelt_line.stations"), "2");
}

TEST_F(LineDatabaseTest, TheSchemaIsMadeUpgradedAndANewerOneRefused) {
  std::string error;
  {
    const auto old = LineDatabase::Connect(connection, {}, &error);
    ASSERT_TRUE(old && old->Migrate(record::LineSchemaVersion() - 1, &error)) << error;
    EXPECT_EQ(old->SchemaVersion(&error), record::LineSchemaVersion() - 1);
  }
  EXPECT_EQ(Sql("SELECT count(*) FROM pg_indexes WHERE indexname = 'runs_by_printer'"), "0");
  EXPECT_EQ(Open()->SchemaVersion(&error), record::LineSchemaVersion());
  EXPECT_EQ(Sql("SELECT count(*) FROM pg_indexes WHERE indexname = 'runs_by_printer'"), "1");

  Sql("UPDATE grelt_line.schema_version SET version = 99");
  EXPECT_EQ(LineDatabase::Open(connection, {}, &error), nullptr);
  EXPECT_EQ(error, "The line database's schema is version 99, newer than this program knows (" +
                       std::to_string(record::LineSchemaVersion()) +
                       "): update the program on this station. Its runs wait here until then.");
}

// Stations that start together on an empty database make its schema once.
TEST_F(LineDatabaseTest, StationsStartingTogetherMakeTheSchemaOnce) {
  std::vector<std::thread> stations;
  std::atomic<int> opened{0};
  for (int i = 0; i < 6; ++i)
    stations.emplace_back([&] {
      std::string error;
      if (LineDatabase::Open(connection, {}, &error)) ++opened;
    });
  for (auto& station : stations) station.join();
  EXPECT_EQ(opened, 6);
  EXPECT_EQ(Sql("SELECT version FROM grelt_line.schema_version"),
            std::to_string(record::LineSchemaVersion()));
}

// The station role adds and reads runs; it changes and deletes none, and cannot move the schema.
TEST_F(LineDatabaseTest, AStationMayAddAndReadRunsButNeverChangeOrDeleteOne) {
  std::string error;
  {
    const auto admin = LineDatabase::Connect(connection, {}, &error);
    ASSERT_TRUE(admin && record::SetUpLineDatabase(*admin, "station_3", &error)) << error;
    ASSERT_TRUE(record::SetUpLineDatabase(*admin, "station_3", &error)) << error;  // again
    EXPECT_FALSE(record::SetUpLineDatabase(*admin, "x'; DROP", &error));
  }
  EXPECT_EQ(Sql("SELECT tableowner FROM pg_tables WHERE tablename = 'runs'"), "grelt_line_owner");
  const auto station = Open(Server().Connection(database, "station_3"));
  ASSERT_TRUE(station);
  ServiceRecordEntry run = MakeRun("AB12345678", "2026-12-09 10:00:00", 210060);
  run.messages = {"Done."};
  run.measurements = {record::Judge("CR current", 1, "A", 0.5, 1.5)};
  ASSERT_TRUE(station->Insert(run, &error)) << error;
  ASSERT_TRUE(station->History("AB12345678", &error)) << error;
  for (const char* change :
       {"DELETE FROM grelt_line.runs", "DELETE FROM grelt_line.measurements",
        "DELETE FROM grelt_line.messages", "DELETE FROM grelt_line.stations",
        "UPDATE grelt_line.runs SET result = 'done'", "TRUNCATE grelt_line.runs",
        "UPDATE grelt_line.measurements SET value = 0",
        "UPDATE grelt_line.schema_version SET "
        "version = 1",
        "INSERT INTO grelt_line.schema_version (version) VALUES (1)",
        "DROP TABLE grelt_line.messages", "CREATE TABLE grelt_line.x (y int)"}) {
    EXPECT_FALSE(station->Execute(change, &error)) << change;
    EXPECT_TRUE(error.find("permission denied") != std::string::npos ||
                error.find("must be owner") != std::string::npos)
        << error;
  }
  EXPECT_EQ(Sql("SELECT count(*) FROM grelt_line.measurements"), "1");

  // A schema older than the program's is the owner's to upgrade, and the station says so.
  Sql("UPDATE grelt_line.schema_version SET version = 1; DROP INDEX grelt_line.runs_by_printer");
  EXPECT_EQ(LineDatabase::Open(Server().Connection(database, "station_3"), {}, &error), nullptr);
  EXPECT_EQ(error.rfind("The line database's schema could not be made or upgraded: ", 0), 0u)
      << error;
}

TEST_F(LineDatabaseTest, APasswordInTheConnectionStringIsRefusedUnused) {
  std::string error;
  EXPECT_EQ(LineDatabase::Open(connection + " password=secret", {}, &error), nullptr);
  EXPECT_EQ(error,
            "The line database's connection string holds a password; keep it in libpq's "
            "password file (~/.pgpass) instead.");
  EXPECT_EQ(LineDatabase::Open("postgresql://grelt_admin:secret@localhost/x", {}, &error), nullptr);
  EXPECT_NE(error.find("password file"), std::string::npos);
}

// Runs wait while the database cannot be had, go out in order once it can, and a run the database
// took before the sender could take it out of the outbox is not taken again.
TEST_F(LineDatabaseTest, TheSenderLeavesRunsWaitingUntilTheDatabaseTakesThem) {
  testing_support::TempFolder csv;
  const record::Outbox outbox(csv.Path());
  std::vector<ServiceRecordEntry> runs;
  for (int i = 0; i < 3; ++i) {
    runs.push_back(MakeRun("AB12345678", "2026-12-09 10:00:0" + std::to_string(i), 310230));
    runs.back().measurements = {record::Judge("Value", i, "", 0, 1)};
    ASSERT_TRUE(outbox.Put(runs.back(), 1000 + i, nullptr));
  }
  const std::string nowhere = "host=127.0.0.1 port=1 dbname=x user=y";
  record::SendReport report = record::SendWaitingRuns(outbox, nowhere, {});
  EXPECT_EQ(report.sent, 0);
  EXPECT_EQ(report.waiting, 3);
  ASSERT_TRUE(outbox.LastError());
  EXPECT_EQ(outbox.LastError()->rfind("The line database cannot be reached: ", 0), 0u);

  // Killed after the database's commit, before the outbox forgot the run: sent again, held once.
  std::string error;
  ASSERT_TRUE(Open()->Insert(runs[0], &error)) << error;
  report = record::SendWaitingRuns(outbox, connection, {});
  EXPECT_EQ(report.sent, 3);
  EXPECT_EQ(report.waiting, 0);
  EXPECT_EQ(report.error, std::nullopt);
  EXPECT_EQ(outbox.LastError(), std::nullopt);
  EXPECT_EQ(Sql("SELECT count(*) FROM grelt_line.runs"), "3");
  EXPECT_EQ(Sql("SELECT count(*) FROM grelt_line.measurements"), "3");
  // In the order recorded.
  EXPECT_EQ(Sql("SELECT string_agg(run_id::text, ',' ORDER BY received_at) FROM grelt_line.runs "
                "WHERE run_id <> '" +
                runs[0].runId + "'"),
            runs[1].runId + "," + runs[2].runId);
}

// A run the database will never take (a time that is none) is set aside and said so; the runs
// after it still go out.
TEST_F(LineDatabaseTest, ARunTheDatabaseRefusesIsSetAsideAndTheRestGoOut) {
  testing_support::TempFolder csv;
  const record::Outbox outbox(csv.Path());
  ServiceRecordEntry broken = MakeRun("AB12345678", "yesterday-ish", 310230);
  ServiceRecordEntry good = MakeRun("AB12345678", "2026-12-09 10:00:00", 310230);
  ASSERT_TRUE(outbox.Put(broken, 1, nullptr));
  ASSERT_TRUE(outbox.Put(good, 2, nullptr));
  const record::SendReport report = record::SendWaitingRuns(outbox, connection, {});
  EXPECT_EQ(report.sent, 1);
  EXPECT_EQ(report.waiting, 0);
  ASSERT_TRUE(outbox.LastError());
  EXPECT_EQ(outbox.LastError()->rfind("The line database refused run " + broken.runId, 0), 0u)
      << *outbox.LastError();
  EXPECT_EQ(Sql("SELECT run_id FROM grelt_line.runs"), good.runId);
}

// The desktop program's sender sends on its own thread when told, keeps its connection, and gets
// a fresh one when the server it had was restarted: no run waits for the next one.
TEST_F(LineDatabaseTest, TheBackgroundSenderKeepsItsConnectionAndOutlivesARestart) {
  testing_support::TempFolder csv;
  const record::Outbox outbox(csv.Path());
  std::mutex mutex;
  std::condition_variable told;
  std::vector<record::SendReport> rounds;
  record::BackgroundSender sender(csv.Path(), connection, {}, [&](const record::SendReport& r) {
    std::lock_guard lock(mutex);
    rounds.push_back(r);
    told.notify_all();
  });
  const auto sendAndWait = [&](int millis) {
    EXPECT_TRUE(outbox.Put(MakeRun("AB12345678", "2026-12-09 10:00:00", 310230), millis, nullptr));
    std::unique_lock lock(mutex);
    const std::size_t before = rounds.size();
    sender.Poke();
    EXPECT_TRUE(
        told.wait_for(lock, std::chrono::seconds(30), [&] { return rounds.size() > before; }));
    return rounds.back();
  };
  EXPECT_EQ(sendAndWait(1).sent, 1);
  EXPECT_EQ(Sql("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'grelt02'"), "1");
  EXPECT_EQ(sendAndWait(2).sent, 1);
  EXPECT_EQ(Sql("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'grelt02'"), "1");
  Server().Stop();
  ASSERT_TRUE(Server().Start());
  const record::SendReport afterRestart = sendAndWait(3);
  EXPECT_EQ(afterRestart.sent, 1);
  EXPECT_EQ(afterRestart.waiting, 0);
  EXPECT_EQ(afterRestart.error, std::nullopt);
  EXPECT_EQ(Sql("SELECT count(*) FROM grelt_line.runs"), "3");
}

}  // namespace
