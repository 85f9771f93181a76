/*
 * Sets up and tears down ParamsFixture and gives it SQL helpers. The constructor writes Firebird
 * settings, creates the database with the PARAM_ESCRITAS journal and its trigger followed by any
 * extra statements, records message boxes and connects the session; the destructor undoes this in
 * reverse. Each helper builds its SQL with literal() and runs it through TestDatabase on db.
 */
#include "ParamsFixture.h"

#include "TestDatabase.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

namespace {

// Quotes text as an SQL string by doubling single quotes, e.g. d'água becomes 'd''água'; only a
// null QString, not an empty one, becomes NULL.
QString literal(const QString &texto)
{
    if (texto.isNull())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

ParamsFixture::ParamsFixture(const QStringList &extraData)
{
    folder.writeSettings("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n");
    db = folder.createDatabase();
    // The trigger fires on every insert or update of PARAM, even with an unchanged value, which is
    // what lets escritas count rewrites; SET TERM lets its body hold semicolons.
    TestDatabase::exec(db, QStringList{
                               "create table PARAM_ESCRITAS (GRUPO varchar(30), PARAM varchar(60))",
                               "SET TERM ^ ;\ncreate trigger T_PARAM_ESCRITAS for PARAM after insert or update as "
                               "begin insert into PARAM_ESCRITAS values (new.GRUPO_PA, new.PARAM_PA); end^\n"
                               "SET TERM ; ^",
                           } + extraData);
    MessageBox::startRecording();
    // Cleared after starting so boxes recorded earlier are not counted.
    MessageBox::clearRecorded();
    Sistema()->CriarConexoes();
    Sistema()->ConfigurarConexoes();
}

ParamsFixture::~ParamsFixture()
{
    // The session is released before recording stops, the reverse of the constructor.
    LiberarSistema();
    MessageBox::clearRecorded();
    MessageBox::stopRecording();
}

void ParamsFixture::gravar(const QString &grupo, const QString &nome, const QString &valor) const
{
    TestDatabase::exec(db, {QStringLiteral("update or insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values (%1, %2, %3)")
                                .arg(literal(grupo), literal(nome), literal(valor)),
                            QStringLiteral("delete from PARAM_ESCRITAS")});
}

QString ParamsFixture::valor(const QString &grupo, const QString &nome) const
{
    const QStringList linhas = TestDatabase::column(
        db, QStringLiteral("select coalesce(VALOR_PA, '<nulo>') from PARAM where GRUPO_PA = %1 and PARAM_PA = %2")
                .arg(literal(grupo), literal(nome)));
    return linhas.isEmpty() ? QStringLiteral("<sem linha>") : linhas.first();
}

QStringList ParamsFixture::auditoria() const
{
    // Null user and values become empty, so they leave an empty slot between the bars instead of
    // nulling the whole line.
    return TestDatabase::column(db, QStringLiteral("select CHAVE_LG || '|' || ARQ_LG || '|' || CAMPO_LG || '|' || "
                                                   "coalesce(USUARIO_LG, '') || '|' || coalesce(VRANT_LG, '') || '|' || "
                                                   "coalesce(VRATU_LG, '') from LOG_ALTERACOES order by ID_LG"));
}

int ParamsFixture::escritas(const QString &grupo, const QString &nome) const
{
    return TestDatabase::scalar(db, QStringLiteral("select count(*) from PARAM_ESCRITAS where GRUPO = %1 and PARAM = %2")
                                        .arg(literal(grupo), literal(nome)))
        .toInt();
}
