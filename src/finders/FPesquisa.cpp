/*
 * Sets up the generic finder over the rows of TABELA for one general table, whose code arrives
 * through a hidden edit and is checked before it enters the statement.
 */
#include "finders/FPesquisa.h"

#include "platform/core/Exception.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>

TfrmPesquisa::TfrmPesquisa(QWidget *owner) : TfrmFind(owner)
{
    setObjectName(QStringLiteral("frmPesquisa"));
    dbgProcura->setObjectName(QStringLiteral("dbgPesq"));
    edtCodTabela = new QLineEdit(this);
    edtCodTabela->setObjectName(QStringLiteral("edtCodTabela"));
    edtCodTabela->hide();
}

TArrStr TfrmPesquisa::ConfiguracaoTabela(const QString &codigoTabela)
{
    // the code goes into the statement's text: only a table code's
    // characters are let in
    static const QRegularExpression codigo(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    // Only one to four ASCII letters or digits pass. An empty code, a longer one, or one with
    // quotes or spaces throws.
    if (!codigo.match(codigoTabela).hasMatch())
        throw Exception(QStringLiteral("Código de tabela inválido para a pesquisa: '%1'.").arg(codigoTabela));
    return {QStringLiteral("Código[COD_TA:STR]=Descrição[DESC_TA:STR]="), QStringLiteral("SELECT COD_TA, DESC_TA"),
            QStringLiteral("FROM TABELA"), QStringLiteral("WHERE NUM_TA = '%1'").arg(codigoTabela)};
}

void TfrmPesquisa::PrepararPesquisa()
{
    // The code is trimmed before the check, so " A1 " searches table A1; the configuration is
    // built each time the search is prepared.
    Configurar(ConfiguracaoTabela(edtCodTabela->text().trimmed()));
    setWindowTitle(QStringLiteral("Pesquisa de Tabelas Gerais"));
}
