/*
 * Plays the peers of the ticket windows on loopback. Fabricante answers the maker's token,
 * ticket-user and e-mail-code routes over HTTPS with the trusted test certificate. ServidorTickets
 * keeps tickets, uploads and created issues in memory behind REST routes over plain HTTP. Both log
 * each routed request as a Pedido under a mutex, which the test reads back through em. Tests steer
 * the peers through public fields such as canned answers, failure switches and a delay. Ambiente
 * writes a program folder whose settings point at the two peers, creates its database, and builds
 * the session it frees on destruction.
 */
#pragma once

// The peers of the ticket windows played on 127.0.0.1: the maker's API and
// mail service (https, one server) and a stand-in of the ticket server's
// REST resources (http), plus a program folder with a database whose
// settings point at them.

#include "MakerPeers.h"
#include "TestDatabase.h"
#include "components/FMdiChild.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"
#include "support/TrabalhoJanela.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// Waits until the server calls a window started are over and their results in.
#define ESPERAR_JOBS(janela) QTRY_VERIFY_WITH_TIMEOUT(!TrabalhoJanela::Ocupada(janela), 15000)

namespace tickets {

// The calling window a ticket is about.
class TfrmChamadora : public TfMdiChild {
public:
    explicit TfrmChamadora(QWidget *owner) : TfMdiChild(owner) { setObjectName(QStringLiteral("frmExpedicao")); }
};

// The message boxes shown, as "title: text".
inline QStringList mensagens()
{
    QStringList r;
    for (const MessageBox::Shown &m : MessageBox::recorded())
        r << m.title + QStringLiteral(": ") + m.text;
    return r;
}

// A file of the given contents in dir.
inline QString arquivo(const QTemporaryDir &dir, const QString &nome, const QByteArray &conteudo)
{
    // Returns the full path. The contents are flushed when f is destroyed as the function returns.
    QFile f(dir.filePath(nome));
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return f.fileName();
}

inline const QByteArray ChaveTickets = "0123456789abcdef0123456789abcdef01234567";
inline const QByteArray SenhaUsuarioTicket = "senha-ticket";
inline const std::string CodigoCerto = "4321";

// One request as a peer saw it.
struct Pedido {
    std::string metodo, caminho, corpo, chave, autorizacao, token, tipo;
    httplib::Params consulta;
    std::string valor(const char *nome) const
    {
        // A missing parameter gives an empty string, the same as an empty value.
        auto it = consulta.find(nome);
        return it == consulta.end() ? std::string() : it->second;
    }
};

// The request is copied into plain strings so it can be read after the handler returns.
// get_header_value gives an empty string for a missing header, so an absent header shows as "".
inline Pedido registrar(const httplib::Request &req)
{
    return Pedido{req.method,
                  req.path,
                  req.body,
                  req.get_header_value("X-Redmine-API-Key"),
                  req.get_header_value("Authorization"),
                  req.get_header_value("Token"),
                  req.get_header_value("Content-Type"),
                  req.params};
}

// The maker's API host and services host (token, ticket users, e-mail codes).
class Fabricante {
public:
    // Uses the trusted authority's HTTPS server, whose CA file Pasta and Ambiente write into the
    // settings.
    Fabricante() : servidor(maker::servidorHttps())
    {
        auto &s = servidor->server();
        // Token requests are answered with a fixed token and are not logged.
        s.Post("/v1/index.php/auth/token", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"access_token":"tok-v1","expires_in":3600})", "application/json");
        });
        s.Get("/v2/index.php/redmine/usuario/listar", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            // A request with a name parameter (a search by e-mail) gets busca, and any other gets
            // the full list. Tests may replace either string.
            res.set_content(req.has_param("name") ? busca : lista, "application/json");
        });
        s.Post("/v2/index.php/redmine/usuario", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            // Any status other than 201 also gets an error message body.
            res.status = statusCriarUsuario;
            if (statusCriarUsuario != 201)
                res.set_content(R"({"message":"Usuário não criado."})", "application/json");
        });
        s.Get("/mail/index.php/email/solicitar/codigo", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            res.set_content(solicitar, "application/json");
        });
        s.Get("/mail/index.php/email/validar/codigo", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            // Only CodigoCerto validates. Any other code, a missing one included, gets success
            // false with a message.
            res.set_content(req.get_param_value("codigo") == CodigoCerto
                                ? R"({"success":true,"message":""})"
                                : R"({"success":false,"message":"Código inválido."})",
                            "application/json");
        });
    }
    // Copies, under the lock, the requests logged for one path in the order they were logged.
    std::vector<Pedido> em(const std::string &caminho)
    {
        std::lock_guard lock(mutex);
        std::vector<Pedido> r;
        for (const Pedido &p : pedidos)
            if (p.caminho == caminho)
                r.push_back(p);
        return r;
    }

    std::unique_ptr<LocalWebServer> servidor;
    std::mutex mutex;
    std::vector<Pedido> pedidos;
    // the full list (internal window) and the answer to a search by e-mail
    std::string lista = R"({"users":[{"id":17,"firstname":"Dora","lastname":"Desenvolvedora"},)"
                        R"({"id":60,"firstname":"Ana","lastname":"Analista"},)"
                        R"({"id":54,"firstname":"Suporte","lastname":"Expedora"}]})";
    // Empty by default, so a search finds nobody until a test fills it.
    std::string busca = R"({"users":[]})";
    std::string solicitar = R"({"success":true,"message":""})";
    // Set to a failure status to make user creation answer with an error message.
    int statusCriarUsuario = 201;
};

// The ticket server's REST resources, kept in memory.
class ServidorTickets {
public:
    ServidorTickets()
    {
        auto &s = servidor.server();
        // a server that takes its time, and how many requests it had at once
        s.set_pre_routing_handler([this](const httplib::Request &, httplib::Response &) {
            const int agora = ++emCurso;
            // compare_exchange_weak reloads maior when it fails, so the loop ends once the peak is
            // at least agora. With two racing requests at 2 and 3 in progress, the peak ends at 3.
            for (int maior = maisAoMesmoTempo; agora > maior && !maisAoMesmoTempo.compare_exchange_weak(maior, agora);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs.load()));
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Decremented after routing, so emCurso counts requests between the two hooks.
        s.set_post_routing_handler([this](const httplib::Request &, httplib::Response &) { --emCurso; });
        // Accepts the configured ticket key or one of the two user keys. Any other key gets 401,
        // and the route returns at once.
        auto autorizado = [](const httplib::Request &req, httplib::Response &res) {
            if (req.get_header_value("X-Redmine-API-Key") == ChaveTickets.toStdString()
                || req.get_header_value("X-Redmine-API-Key") == "chave-dora"
                || req.get_header_value("X-Redmine-API-Key") == "chave-ana")
                return true;
            res.status = 401;
            return false;
        };
        s.Post("/uploads.json", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (!autorizado(req, res))
                return;
            // -1 never fails. With N, the first N uploads are accepted and every later one gets
            // 500: with 1, the first gets tok1 and the second fails.
            if (falharUploadsApos >= 0 && uploadsAceitos >= falharUploadsApos) {
                res.status = 500;
                return;
            }
            ++uploadsAceitos;
            // Tokens count up from tok1 and are kept with the upload's file name parameter and raw
            // body.
            const std::string token = "tok" + std::to_string(++proximoToken);
            uploads[token] = {req.get_param_value("filename"), req.body};
            res.status = 201;
            res.set_content(R"({"upload":{"id":1,"token":")" + token + R"("}})", "application/json");
        });
        s.Post("/issues.json", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (!autorizado(req, res))
                return;
            // With recusarCriacao set, the answer is 422 with a validation error, and nothing is
            // stored or numbered.
            if (recusarCriacao) {
                res.status = 422;
                res.set_content(R"({"errors":["Assunto não pode ficar vazio"]})", "application/json");
                return;
            }
            // Echoes the posted issue back with a new id and a tracker object built from
            // tracker_id. Created issues go to criadas, not tickets, so searches and detail reads
            // never see them.
            const QJsonObject issue = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object()["issue"].toObject();
            const int id = ++proximoId;
            QJsonObject criado = issue;
            criado["id"] = id;
            criado["tracker"] = QJsonObject{{"id", issue["tracker_id"]}, {"name", "Ticket Cliente"}};
            criadas[id] = criado;
            res.status = 201;
            res.set_content(QJsonDocument(QJsonObject{{"issue", criado}}).toJson().toStdString(), "application/json");
        });
        s.Get("/issues.json", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (!autorizado(req, res))
                return;
            // With recusarPesquisa set, the answer is 503 with no body.
            if (recusarPesquisa) {
                res.status = 503;
                return;
            }
            QJsonArray lista;
            // Lists only the ids of every entry in tickets and ignores any query parameters.
            for (const QJsonObject &i : tickets)
                lista.append(QJsonObject{{"id", i["id"]}});
            res.set_content(QJsonDocument(QJsonObject{{"issues", lista}}).toJson().toStdString(), "application/json");
        });
        s.Get(R"(/issues/(\d+)\.json)", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            // This check runs before the key check, so the chosen ticket answers 500 even without
            // a valid key. The default 0 only matches a request for ticket 0.
            if (falharDetalhe == std::stoi(req.matches[1])) {
                res.status = 500;
                return;
            }
            if (!autorizado(req, res))
                return;
            const int id = std::stoi(req.matches[1]);
            for (const QJsonObject &i : tickets)
                if (i["id"].toInt() == id) {
                    res.set_content(QJsonDocument(QJsonObject{{"issue", i}}).toJson().toStdString(), "application/json");
                    return;
                }
            // Unknown ids, created issues included, get 404.
            res.status = 404;
        });
        s.Put(R"(/issues/(\d+)\.json)", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (!autorizado(req, res))
                return;
            if (recusarAlteracao) {
                res.status = 500;
                return;
            }
            const int id = std::stoi(req.matches[1]);
            const QJsonObject issue = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object()["issue"].toObject();
            for (QJsonObject &i : tickets)
                if (i["id"].toInt() == id) {
                    // Every accepted change to a listed ticket raises alteracoes and writes it as
                    // the seconds of a fixed timestamp: the first change gives :01 and the second
                    // :02, so each change shows as newer.
                    i["updated_on"] = QStringLiteral("2030-01-01T10:00:%1Z").arg(++alteracoes, 2, 10, QLatin1Char('0'));
                    if (issue.contains("notes")) {
                        QJsonArray j = i["journals"].toArray();
                        // The note becomes a journal with id 1000 plus the change count, always
                        // written by user 54.
                        j.append(QJsonObject{{"id", 1000 + alteracoes}, {"user", QJsonObject{{"id", 54}, {"name", "Suporte"}}},
                                             {"notes", issue["notes"]}, {"created_on", "2030-01-01T10:00:00Z"}});
                        i["journals"] = j;
                    }
                    for (const QJsonValue &u : issue["uploads"].toArray()) {
                        QJsonArray a = i["attachments"].toArray();
                        // The attachment id is 2000 plus the change count, so the third change
                        // gives 2003. Its URL points back at this server's download route.
                        const int anexo = 2000 + alteracoes;
                        a.append(QJsonObject{{"id", anexo}, {"filename", u["filename"]},
                                             {"content_type", u["content_type"]},
                                             {"content_url", QStringLiteral("%1/attachments/download/%2/%3")
                                                                 .arg(servidor.base()).arg(anexo).arg(u["filename"].toString())}});
                        i["attachments"] = a;
                    }
                    // Success answers 204 with no body. An id not in tickets gets 404, and the
                    // change count still rises.
                    res.status = 204;
                    return;
                }
            res.status = 404;
        });
        s.Get(R"(/attachments/download/(\d+)/(.*))", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (!autorizado(req, res))
                return;
            // The body names the attachment id from the path; the file name part is ignored.
            res.set_content("conteudo do anexo " + std::string(req.matches[1]), "application/octet-stream");
        });
        s.Get("/projects.json", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (autorizado(req, res))
                res.set_content(projetos, "application/json");
        });
        s.Get(R"(/projects/(\d+)\.json)", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (autorizado(req, res))
                res.set_content(R"({"project":{"id":)" + std::string(req.matches[1])
                                    + R"(,"trackers":[{"id":8,"name":"Backlog"},{"id":15,"name":"Suporte"},{"id":3,"name":"Apoio"}]}})",
                                "application/json");
        });
        s.Get(R"(/projects/(\d+)/memberships\.json)", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (autorizado(req, res))
                res.set_content(membros, "application/json");
        });
        s.Get("/enumerations/issue_priorities.json", [this, autorizado](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            if (autorizado(req, res))
                res.set_content(R"({"issue_priorities":[{"id":1,"name":"Baixa"},{"id":2,"name":"Normal"}]})",
                                "application/json");
        });
        // Does not use autorizado; it picks the user from Basic credentials or the API key. dora
        // is known by either, ana only by key and estranho only by Basic, and anyone else gets
        // 401.
        s.Get("/users/current.json", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            pedidos.push_back(registrar(req));
            const std::string basic = req.get_header_value("Authorization");
            const std::string chave = req.get_header_value("X-Redmine-API-Key");
            std::string usuario;
            if (basic == "Basic " + QByteArray("dora:senha-dora").toBase64().toStdString() || chave == "chave-dora")
                usuario = R"({"id":17,"login":"dora","api_key":"chave-dora",)";
            else if (chave == "chave-ana")
                usuario = R"({"id":60,"login":"ana","api_key":"chave-ana",)";
            else if (basic == "Basic " + QByteArray("estranho:senha-est").toBase64().toStdString())
                usuario = R"({"id":61,"login":"estranho","api_key":"chave-estranho",)";
            else {
                res.status = 401;
                return;
            }
            // The user object ends with fixed memberships in projects 90, 83, 1 and 500.
            res.set_content(R"({"user":)" + usuario
                                + R"("memberships":[{"project":{"id":90}},{"project":{"id":83}},{"project":{"id":1}},{"project":{"id":500}}]}})",
                            "application/json");
        });
    }

    // A ticket as the server lists it.
    static QJsonObject Ticket(int id, int status, const QString &atualizado, const QString &assunto = QStringLiteral("Assunto"))
    {
        // Builds a full ticket: project 124, tracker 40, author 54, the status name "S" plus its
        // id, two journals (the second only blanks) and two attachments. Tests put these in
        // tickets.
        return QJsonObject{
            {"id", id},
            {"project", QJsonObject{{"id", 124}, {"name", "Tickets"}}},
            {"tracker", QJsonObject{{"id", 40}, {"name", "Ticket Cliente"}}},
            {"status", QJsonObject{{"id", status}, {"name", QStringLiteral("S%1").arg(status)}}},
            {"priority", QJsonObject{{"id", 2}, {"name", "Normal"}}},
            {"author", QJsonObject{{"id", 54}, {"name", "Suporte"}}},
            {"subject", assunto},
            {"description", "Solicitante: Ana\r\n\r\nTexto\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)"},
            {"start_date", "2026-03-04"},
            {"created_on", "2026-03-04T08:09:10Z"},
            {"updated_on", atualizado},
            {"custom_fields", QJsonArray{QJsonObject{{"id", 4}, {"value", "77"}}, QJsonObject{{"id", 7}, {"value", "ZPX"}},
                                         QJsonObject{{"id", 9}, {"value", "outro"}}}},
            {"journals", QJsonArray{QJsonObject{{"id", 1}, {"user", QJsonObject{{"id", 54}, {"name", "Suporte"}}},
                                                {"notes", "Primeira"}, {"created_on", "2026-03-05T10:00:00Z"}},
                                    QJsonObject{{"id", 2}, {"user", QJsonObject{{"id", 54}, {"name", "Suporte"}}},
                                                {"notes", "  "}, {"created_on", "2026-03-05T10:00:00Z"}}}},
            {"attachments", QJsonArray{QJsonObject{{"id", 7}, {"filename", "ImgForm.jpg"}, {"content_url", "x"}},
                                       QJsonObject{{"id", 8}, {"filename", "nota.pdf"},
                                                   {"content_url", QStringLiteral("/attachments/download/8/nota.pdf")}}}}};
    }

    // Like Fabricante::em, but matches the method as well as the path.
    std::vector<Pedido> em(const std::string &metodo, const std::string &caminho)
    {
        std::lock_guard lock(mutex);
        std::vector<Pedido> r;
        for (const Pedido &p : pedidos)
            if (p.metodo == metodo && p.caminho == caminho)
                r.push_back(p);
        return r;
    }

    LocalWebServer servidor;
    std::mutex mutex;
    std::vector<Pedido> pedidos;
    std::map<std::string, std::pair<std::string, std::string>> uploads; // token: name, bytes
    std::map<int, QJsonObject> criadas;
    QList<QJsonObject> tickets;
    // proximoId starts at 100, so the first created issue is 101.
    int proximoToken = 0, proximoId = 100, alteracoes = 0, uploadsAceitos = 0;
    int falharUploadsApos = -1;
    int falharDetalhe = 0; // the ticket whose reading fails
    // These are atomic because the routing hooks use them outside the mutex.
    std::atomic_int atrasoMs{0};
    std::atomic_int emCurso{0}, maisAoMesmoTempo{0};
    bool recusarCriacao = false, recusarAlteracao = false, recusarPesquisa = false;
    std::string projetos = R"({"projects":[{"id":1,"name":"Interno"},{"id":83,"name":"Suporte","parent":{"id":1}},)"
                           R"({"id":90,"name":"Fila","parent":{"id":83}},{"id":124,"name":"Tickets"}]})";
    // Mixes users with a group and a user that Fabricante's list does not hold.
    std::string membros = R"({"memberships":[{"user":{"id":17,"name":"Dora Desenvolvedora"}},)"
                          R"({"group":{"id":5,"name":"Grupo"}},{"user":{"id":60,"name":"Ana Analista"}},)"
                          R"({"user":{"id":99,"name":"Fora da Lista"}}]})";
};

// A program folder whose settings point at the peers, with a database
// holding the access-control tables and a session on it.
class Ambiente {
public:
    // Pasta's constructor has already written default settings and secrets, and the body
    // overwrites both. They are written before the database and the session, so the session is
    // built on this folder.
    Ambiente(const QString &tickets, const QString &fabricante, const QByteArray &chaveTickets = ChaveTickets,
             const QByteArray &redmine = {})
        : m_fabricante(fabricante), m_redmine(redmine)
    {
        // The secrets written here drop ProvaEmpresa and add the ticket key and the ticket user
        // password.
        apontarTickets(tickets);
        pasta.escreverSegredos({"ClienteV1=" + maker::ClienteV1, "SegredoV1=" + maker::SegredoV1,
                                "ProvaDiaria=" + maker::ProvaDiaria, "ChaveTickets=" + chaveTickets,
                                "SenhaUsuarioTicket=" + SenhaUsuarioTicket});
        // Uses the default file name expedora.fdb under bdados, the same file name that DB and
        // ACESSO give in the settings.
        banco = pasta.folder.createDatabase();
        TSistema *s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        s->CriarDataModules();
    }
    // Runs before pasta is destroyed, so the session is freed while its folder still exists.
    ~Ambiente() { LiberarSistema(); }

    // Points the ticket server (an empty address: none configured) elsewhere;
    // the windows read it for every call.
    void apontarTickets(const QString &tickets) { escrever(tickets, m_fabricante); }
    // The same for the maker's API and services hosts.
    void apontarFabricante(const QString &fabricante, const QString &tickets)
    {
        // Kept so that a later apontarTickets writes the same maker address.
        m_fabricante = fabricante;
        escrever(tickets, fabricante);
    }

    maker::Pasta pasta;
    QString banco;

private:
    void escrever(const QString &tickets, const QString &fabricante)
    {
        QByteArray ini = "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n"
                         "ACESSO=MONO:expedora.fdb\n[CodigoDaEmpresa]\nCodEmpresa=77\n[ServicosZenvik]\n";
        // Servicos and API both get the maker's address. An empty tickets address writes
        // "Tickets=" with nothing after it.
        ini += "Servicos=" + fabricante.toUtf8() + "\nAPI=" + fabricante.toUtf8() + "\nTickets=" + tickets.toUtf8() + "\n";
        // The CA line is written only when the certificates were made.
        if (maker::certificados().isValid())
            ini += "CertificadoCA=" + maker::certificados().trusted().caFile.toUtf8() + "\n";
        // m_redmine is appended as raw text after the last section, so its lines fall under
        // [ServicosZenvik] unless it opens a section of its own.
        ini += m_redmine;
        pasta.folder.writeSettings(ini);
    }

    QString m_fabricante;
    QByteArray m_redmine;
};

} // namespace tickets
