/*
 * Keeps a three-column client data set of entries, loaded from a SQL statement, and shows it in
 * this table view through a model that draws the first column as a check box. Setting the
 * connection or Ativar either loads the entries with Carregar or empties them. Carregar first
 * checks that the connection, the statement and both field names are set, and clears Ativar when
 * any of them is missing. A click on a row makes it the data set's current record and inverts its
 * tick, and the context menu ticks or unticks every entry.
 */
#include "components/TVXCheckList.h"

#include "platform/db/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetSelectionSync.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/Mensagens.h"

#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>

namespace {

// These are the field positions in the order the constructor adds them to m_tabela's FieldDefs;
// changing that order means changing these.
constexpr int ColSelect = 0;
constexpr int ColCodigo = 1;
constexpr int ColDescricao = 2;

// The tick column shows a check box instead of the Boolean's text.
class TCheckListModel : public TDataSetTableModel {
public:
    using TDataSetTableModel::TDataSetTableModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the tick column of an open data set is altered: its check state comes from the
        // stored Boolean and its display text is suppressed, so no true/false text appears beside
        // the box; every other column and role goes to the base model.
        if (index.column() == ColSelect && dataSet() && dataSet()->Active()) {
            if (role == Qt::CheckStateRole)
                return dataSet()->valueAt(index.row(), ColSelect).toBool() ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return QVariant();
        }
        return TDataSetTableModel::data(index, role);
    }
};

} // namespace

TVXCheckList::TVXCheckList(QWidget *parent) : QTableView(parent)
{
    m_tabela = new TClientDataSet(this);
    m_tabela->setObjectName(QStringLiteral("cdsCheckList"));
    m_tabela->FieldDefs().Add(QStringLiteral("SELECT"), ftBoolean);
    m_tabela->FieldDefs().Add(QStringLiteral("CODIGO"), ftString, 20);
    m_tabela->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftString, 50);
    m_tabela->CreateDataSet();
    m_query = new TSQLQuery(this);
    m_query->setObjectName(QStringLiteral("sqlCheckList"));

    m_modelo = new TCheckListModel(m_tabela, this);
    setModel(m_modelo);
    new TDataSetSelectionSync(selectionModel(), m_modelo, this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, QColor(221, 238, 255));
    setPalette(p);
    setToolTip(QStringLiteral("Clique com o botão direito do mouse para acessar o menu de opções"));

    m_menu = new QMenu(this);
    acMarcarTodos = m_menu->addAction(QStringLiteral("Marcar Todos os Itens"), this, [this] { MarcarTodos(true); });
    acDesmarcarTodos =
        m_menu->addAction(QStringLiteral("Desmarcar Todos os Itens"), this, [this] { MarcarTodos(false); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(viewport()->mapToGlobal(pos)); });
    // A click anywhere on a row, not only on the box, moves to that record and inverts its tick;
    // RecNo is 1-based, so row 0 is record 1. NoEditTriggers stops the view from editing cells
    // itself.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && !m_tabela->IsEmpty()) {
            m_tabela->setRecNo(index.row() + 1);
            InverterAtual();
        }
    });
}

void TVXCheckList::setSqlConnection(TCRSQLConnection *conexao)
{
    m_conexao = conexao;
    if (m_conexao)
        CarregarOuEsvaziar();
}

QObject *TVXCheckList::SqlConnectionObject() const
{
    return m_conexao;
}

void TVXCheckList::setSqlConnectionObject(QObject *conexao)
{
    setSqlConnection(qobject_cast<TCRSQLConnection *>(conexao));
}

// Setting Ativar does nothing more until a connection is set; setting the connection later loads
// or empties according to the stored Ativar.
void TVXCheckList::setAtivar(bool ativar)
{
    m_ativar = ativar;
    if (m_conexao)
        CarregarOuEsvaziar();
}

void TVXCheckList::CarregarOuEsvaziar()
{
    if (m_ativar)
        Carregar();
    else
        m_tabela->EmptyDataSet();
}

bool TVXCheckList::ConfiguracaoCompleta()
{
    const char *falta = nullptr;
    // The checks run in order and only the first gap is reported; the statement counts as empty
    // when its lines joined together are only blanks.
    if (!m_conexao)
        falta = "Configure a propriedade SqlConnection!";
    else if (m_sql.join(QString()).trimmed().isEmpty())
        falta = "Configure a propriedade SQL!";
    else if (CampoCodigo.isEmpty())
        falta = "Configure a propriedade CampoCodigo!";
    else if (CampoDescricao.isEmpty())
        falta = "Configure a propriedade CampoDescricao!";
    if (!falta)
        return true;
    Erro(QString::fromUtf8(falta));
    // With Ativar cleared, a later change of connection empties the list instead of retrying the
    // load.
    m_ativar = false;
    return false;
}

void TVXCheckList::Carregar()
{
    if (!ConfiguracaoCompleta())
        return;
    m_tabela->EmptyDataSet();
    m_query->Close();
    m_query->SQLConnection = m_conexao;
    m_query->SQL = m_sql;
    m_query->Open();
    // Both configured field names must be in the result; otherwise the query is closed and Ativar
    // cleared before the throw, leaving the list emptied.
    for (const QString &campo : {CampoCodigo, CampoDescricao})
        if (!m_query->HasField(campo)) {
            m_query->Close();
            m_ativar = false;
            const QString lista = objectName().isEmpty() ? QString() : QLatin1Char(' ') + objectName();
            throw Exception(QStringLiteral("A lista%1 não encontrou o campo %2 no resultado da consulta.")
                                .arg(lista, campo));
        }
    {
        m_tabela->DisableControls();
        // the grid shows the rows again whatever happens while reading them
        const auto mostrar = qScopeGuard([this] { m_tabela->EnableControls(); });
        // Every row gets an unticked SELECT, and the code and description are read as strings from
        // the named fields.
        for (m_query->First(); !m_query->Eof(); m_query->Next()) {
            m_tabela->Append();
            m_tabela->Fields(ColSelect)->setAsBoolean(false);
            m_tabela->Fields(ColCodigo)->setAsString(m_query->FieldByName(CampoCodigo).AsString());
            m_tabela->Fields(ColDescricao)->setAsString(m_query->FieldByName(CampoDescricao).AsString());
            m_tabela->Post();
        }
    }
    m_query->Close();
    setColumnWidth(ColSelect, 30);
    setColumnHidden(ColCodigo, true);
    // A width below 1 falls back to 150.
    setColumnWidth(ColDescricao, WidthCampoDescricao >= 1 ? WidthCampoDescricao : 150);
    m_tabela->First();
}

void TVXCheckList::InverterAtual()
{
    if (m_tabela->IsEmpty())
        return;
    m_tabela->Edit();
    m_tabela->Fields(ColSelect)->setAsBoolean(!m_tabela->Fields(ColSelect)->AsBoolean());
    m_tabela->Post();
}

void TVXCheckList::MarcarTodos(bool marcar)
{
    // RecNo is saved because the loop leaves the data set at its end. It is restored only while it
    // still names a record, so an empty list (RecNo below 1) is left as it is.
    const int atual = m_tabela->RecNo();
    m_tabela->DisableControls();
    for (m_tabela->First(); !m_tabela->Eof(); m_tabela->Next()) {
        m_tabela->Edit();
        m_tabela->Fields(ColSelect)->setAsBoolean(marcar);
        m_tabela->Post();
    }
    if (atual >= 1 && atual <= m_tabela->RecordCount())
        m_tabela->setRecNo(atual);
    m_tabela->EnableControls();
}
