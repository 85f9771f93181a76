// How long the ticket search takes to show 50 tickets from a local ticket
// server that takes 20 ms over each answer (the list, then each ticket).
//   bench-ticket-search [rounds]

#include "LocalWebServer.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "components/FMdiChild.h"
#include "platform/core/Job.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"
#include "support/FPesqRedmine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The list route serves this many ids, and each round waits until the dataset holds exactly this
// many rows, so the two stay in step.
constexpr int Tickets = 50;
// Both routes sleep this long before answering, so every request the search makes costs at least
// this delay.
constexpr int AnswerMs = 20;

std::string json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// Builds one ticket with a single journal entry. The updated_on minute is id % 60, padded to two
// digits: id 7 gives "07" and id 65 gives "05".
QJsonObject ticket(int id)
{
    return QJsonObject{{"id", id},
                       {"project", QJsonObject{{"id", 124}, {"name", "Tickets"}}},
                       {"status", QJsonObject{{"id", 1}, {"name", "Nova"}}},
                       {"subject", QStringLiteral("Ticket %1").arg(id)},
                       {"description", "Texto"},
                       {"created_on", "2026-03-04T08:09:10Z"},
                       {"updated_on", QStringLiteral("2026-03-05T08:%1:10Z").arg(id % 60, 2, 10, QChar('0'))},
                       {"journals", QJsonArray{QJsonObject{{"id", id * 10},
                                                           {"user", QJsonObject{{"id", 54}, {"name", "Suporte"}}},
                                                           {"notes", "Nota"},
                                                           {"created_on", "2026-03-05T10:00:00Z"}}}}};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    // atoi yields 0 for a non-numeric argument, which std::max raises to 1. Without an argument
    // there are 5 rounds.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // Any message box shown during the rounds is recorded, and a non-empty record fails the run
    // below.
    MessageBox::startRecording();

    LocalWebServer server;
    // The list carries only the ids from 1 to Tickets. The details of each ticket come from the
    // second route.
    server.server().Get("/issues.json", [](const httplib::Request &, httplib::Response &res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(AnswerMs));
        QJsonArray list;
        for (int id = 1; id <= Tickets; ++id)
            list.append(QJsonObject{{"id", id}});
        res.set_content(json(QJsonObject{{"issues", list}}), "application/json");
    });
    // The regex capture is the ticket id, which std::stoi turns back into the number passed to
    // ticket().
    server.server().Get(R"(/issues/(\d+)\.json)", [](const httplib::Request &req, httplib::Response &res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(AnswerMs));
        res.set_content(json(QJsonObject{{"issue", ticket(std::stoi(req.matches[1]))}}), "application/json");
    });

    TestFolder folder;
    // These settings point the ticket service at the local server's base address and the database
    // at a local file.
    folder.writeSettings("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n"
                         "ACESSO=MONO:expedora.fdb\n[CodigoDaEmpresa]\nCodEmpresa=77\n[ServicosZenvik]\nTickets="
                         + server.base().toUtf8() + "\n");
    QFile secrets(folder.filePath(QStringLiteral("Servico.ini")));
    if (!secrets.open(QIODevice::WriteOnly))
        return 1;
    secrets.write("[ZENVIK]\nChaveTickets=0123456789abcdef0123456789abcdef01234567\n");
    secrets.close();
    // The database must exist before the connections are created and configured, and the data
    // modules come after them.
    folder.createDatabase();
    Sistema()->CriarConexoes();
    Sistema()->ConfigurarConexoes();
    Sistema()->CriarDataModules();

    std::unique_ptr<TfrmPesqRedmine> window(
        TfMdiChild::Criar<TfrmPesqRedmine>(nullptr, QStringLiteral("Tela"), QStringLiteral("ANA"), QStringLiteral("77")));
    window->show();
    std::vector<qint64> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        window->btPesq->click();
        // Polls every 1 ms while processing events, until all rows are in and no Job is running,
        // for at most 60 s. A round that times out is still timed and then fails the check below.
        while ((window->cdsRedmine->RecordCount() < Tickets || Job::activeWorks() > 0) && clock.elapsed() < 60000)
            QTest::qWait(1);
        times.push_back(clock.elapsed());
        if (window->cdsRedmine->RecordCount() != Tickets || !MessageBox::recorded().isEmpty()) {
            std::printf("the search did not show %d tickets\n", Tickets);
            return 1;
        }
        // Emptying the dataset keeps the next round's wait from being satisfied at once.
        window->cdsRedmine->EmptyDataSet();
    }
    // With 5 rounds the median is element 2 after sorting, the third fastest.
    std::sort(times.begin(), times.end());
    std::printf("show %d tickets (%d ms per answer): median %lld ms, best %lld ms over %d rounds\n", Tickets, AnswerMs,
                static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.front()), rounds);
    window.reset();
    LiberarSistema();
    return 0;
}
