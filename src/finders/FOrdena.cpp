/*
 * Implements the sort dialog. On first show each caption goes to the chosen list (lbFields) if the
 * settings section has a key for it, otherwise to the offered list (lbOrdena). The user then moves
 * entries between the two lists. On closing, the chosen list, in its order, becomes the ORDER BY
 * clause in Ordem and is written back to the section. TfrmOrdenaTabela takes the section, captions
 * and columns from its constructor, and four descendants fix them for their tables.
 */
#include "finders/FOrdena.h"

#include "finders/SecaoIni.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ErrorDisplay.h"
#include "ui_FOrdena.h"

TfrmOrdena::TfrmOrdena(QWidget *owner) : QDialog(owner), ui(new Ui::TfrmOrdena)
{
    ui->setupUi(this);
    lbOrdena = ui->lbOrdena;
    lbFields = ui->lbFields;
    ckDescendente = ui->ckDescendente;
    btnAdicionar = ui->btnAdicionar;
    btnRemover = ui->btnRemover;
    btnOk = ui->btnOk;
    // Adicionar and a double-click in lbOrdena move entries into lbFields, the chosen list;
    // Remover and a double-click in lbFields move them back.
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { Mover(lbOrdena, lbFields); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { Mover(lbFields, lbOrdena); });
    connect(lbOrdena, &QListWidget::itemDoubleClicked, this, [this] { Mover(lbOrdena, lbFields); });
    connect(lbFields, &QListWidget::itemDoubleClicked, this, [this] { Mover(lbFields, lbOrdena); });
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TfrmOrdena::~TfrmOrdena()
{
    delete ui;
}

QStringList TfrmOrdena::Captions() const
{
    QStringList captions;
    // Every space is removed, not only those after commas, because these texts are looked up as
    // keys of the settings section and matched against list entries.
    for (QString c : ListaCaptions().split(QLatin1Char(','))) {
        c.remove(QLatin1Char(' '));
        captions << c;
    }
    return captions;
}

void TfrmOrdena::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The lists are filled only on the first show, so showing the same dialog again keeps them as
    // the user left them.
    if (!m_mostrada) {
        m_mostrada = true;
        ErrorDisplay::guarded([this] { FormShow(); });
    }
}

void TfrmOrdena::FormShow()
{
    const IniFile ini(AppPaths::settingsFile());
    lbOrdena->clear();
    lbFields->clear();
    // The chosen list follows the captions' order, not the file's: with keys UF and Nome in
    // OrdenaCli, lbFields gets Nome, UF and lbOrdena the other five.
    for (const QString &c : Captions())
        (ini.hasKey(Secao(), c) ? lbFields : lbOrdena)->addItem(c);
}

void TfrmOrdena::Mover(QListWidget *de, QListWidget *para)
{
    // The row is looked up per item because each takeItem shifts the rows after it; moved items go
    // to the end of the other list.
    for (QListWidgetItem *item : de->selectedItems())
        para->addItem(de->takeItem(de->row(item)));
}

void TfrmOrdena::done(int resultado)
{
    // FormClose runs for every result, rejected ones included, so a cancelled dialog also rewrites
    // Ordem and the section.
    ErrorDisplay::guarded([this] { FormClose(); });
    QDialog::done(resultado);
}

void TfrmOrdena::FormClose()
{
    QStringList colunas;
    QVector<QPair<QString, QString>> chaves;
    for (int i = 0; i < lbFields->count(); ++i) {
        const QString caption = lbFields->item(i)->text();
        colunas << Coluna(caption);
        chaves.append({caption, colunas.last()});
    }
    // DESC is added once, after the last column: Nome and UF chosen with the box checked give
    // "ORDER BY NOME_CL, UF_CL DESC". With nothing chosen, Ordem is empty.
    Ordem = colunas.isEmpty() ? QString()
                              : QStringLiteral("ORDER BY ") + colunas.join(QStringLiteral(", "))
                                    + (ckDescendente->isChecked() ? QStringLiteral(" DESC") : QString());
    RegravarSecaoIni(AppPaths::settingsFile(), Secao(), chaves);
}

TfrmOrdenaTabela::TfrmOrdenaTabela(QWidget *owner, QString secao, QStringList captions, QStringList colunas)
    : TfrmOrdena(owner), m_secao(std::move(secao)), m_captions(std::move(captions)), m_colunas(std::move(colunas))
{
}

QString TfrmOrdenaTabela::Coluna(const QString &caption) const
{
    const QStringList captions = Captions();
    const qsizetype i = captions.indexOf(caption);
    // The column is the one at the caption's position: in TfrmOrdenaCli "Gerente" is at index 5,
    // giving GVENDAS_CL. An unknown caption gives an empty string.
    return i >= 0 ? m_colunas.value(i) : QString();
}

// Captions and columns pair by position, so both lists must keep the same length and order.
TfrmOrdenaCli::TfrmOrdenaCli(QWidget *owner)
    : TfrmOrdenaTabela(owner, QStringLiteral("OrdenaCli"),
                       {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Cidade"), QStringLiteral("UF"),
                        QStringLiteral("Repres"), QStringLiteral("Gerente"), QStringLiteral("Preposto")},
                       {QStringLiteral("COD_CL"), QStringLiteral("NOME_CL"), QStringLiteral("CIDADE_CL"),
                        QStringLiteral("UF_CL"), QStringLiteral("REPRES_CL"), QStringLiteral("GVENDAS_CL"),
                        QStringLiteral("PREPOS_CL")})
{
}

TfrmOrdenaMP::TfrmOrdenaMP(QWidget *owner)
    : TfrmOrdenaTabela(owner, QStringLiteral("OrdenaMP"),
                       {QStringLiteral("Código"), QStringLiteral("Setor"), QStringLiteral("Grupo"),
                        QStringLiteral("Sub-Grupo"), QStringLiteral("Tipo"), QStringLiteral("Custo"),
                        QStringLiteral("Bloqueio"), QStringLiteral("UltCompra"), QStringLiteral("Descrição")},
                       {QStringLiteral("COD_MP"), QStringLiteral("SETOR_MP"), QStringLiteral("GRUPO_MP"),
                        QStringLiteral("SUBGRUPO_MP"), QStringLiteral("TIPO_MP"), QStringLiteral("CUSTO_MP"),
                        QStringLiteral("BLOQUEIO_MP"), QStringLiteral("ULTCOMPRA_MP"), QStringLiteral("DESC_MP")})
{
}

TfrmOrdenaPedC::TfrmOrdenaPedC(QWidget *owner)
    : TfrmOrdenaTabela(owner, QStringLiteral("OrdenaPedC"),
                       {QStringLiteral("Número"), QStringLiteral("Grade"), QStringLiteral("Fornecedor")},
                       {QStringLiteral("NUM_PC"), QStringLiteral("GRADE_PC"), QStringLiteral("FORNEC_PC")})
{
}

TfrmOrdenaProd::TfrmOrdenaProd(QWidget *owner)
    : TfrmOrdenaTabela(owner, QStringLiteral("OrdenaProd"),
                       {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Referência"),
                        QStringLiteral("Linha"), QStringLiteral("Grupo"), QStringLiteral("Coleção")},
                       {QStringLiteral("COD_PR"), QStringLiteral("DESC_PR"), QStringLiteral("REFERENCIA_PR"),
                        QStringLiteral("LINHA_PR"), QStringLiteral("GRUPO_PR"), QStringLiteral("COLECAO_PR")})
{
}
