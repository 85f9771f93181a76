#pragma once

#include <QStringList>
#include <QTableView>

class QAction;
class QMenu;
class TClientDataSet;
class TCRSQLConnection;
class TDataSetTableModel;
class TSQLQuery;

// A list of ticked entries loaded from a statement: each row of the result
// becomes an entry (code hidden, description shown) with a tick the user
// inverts with a click. Callers read the rows of Tabela() whose SELECT is
// true.
class TVXCheckList : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QObject *SqlConnection READ SqlConnectionObject WRITE setSqlConnectionObject)
    Q_PROPERTY(QString CampoCodigo MEMBER CampoCodigo)
    Q_PROPERTY(QString CampoDescricao MEMBER CampoDescricao)
    Q_PROPERTY(QStringList Sql READ Sql WRITE setSql)
    Q_PROPERTY(bool Ativar READ Ativar WRITE setAtivar)
    Q_PROPERTY(int WidthCampoDescricao MEMBER WidthCampoDescricao)
public:
    explicit TVXCheckList(QWidget *parent = nullptr);

    TCRSQLConnection *SqlConnection() const { return m_conexao; }
    void setSqlConnection(TCRSQLConnection *conexao);
    QObject *SqlConnectionObject() const;
    void setSqlConnectionObject(QObject *conexao);
    const QStringList &Sql() const { return m_sql; }
    void setSql(const QStringList &sql) { m_sql = sql; }
    bool Ativar() const { return m_ativar; }
    void setAtivar(bool ativar);

    QString CampoCodigo;
    QString CampoDescricao;
    int WidthCampoDescricao = 0;

    // The entries: SELECT (Boolean), CODIGO (20), DESCRICAO (50).
    TClientDataSet *Tabela() const { return m_tabela; }
    void Carregar();
    void MarcarTodos(bool marcar);
    // Inverts the tick of the current entry.
    void InverterAtual();

    QMenu *Menu() const { return m_menu; }
    QAction *acMarcarTodos = nullptr;
    QAction *acDesmarcarTodos = nullptr;

private:
    void CarregarOuEsvaziar();
    bool ConfiguracaoCompleta();

    TCRSQLConnection *m_conexao = nullptr;
    QStringList m_sql;
    bool m_ativar = false;
    TClientDataSet *m_tabela;
    TSQLQuery *m_query;
    TDataSetTableModel *m_modelo;
    QMenu *m_menu;
};
