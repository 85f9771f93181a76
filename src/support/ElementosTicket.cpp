/*
 * Helpers that build or adjust widgets, and one in-memory table, the same way for each ticket
 * window. Each helper works alone on what it is given and keeps no state.
 */
#include "support/ElementosTicket.h"

#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ElementosTicket {

QPushButton *Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

QLineEdit *Edit(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

void OrdemColunas(QTableView *grade, const QStringList &campos)
{
    auto *modelo = qobject_cast<TDataSetTableModel *>(grade->model());
    QHeaderView *titulos = grade->horizontalHeader();
    // Each named field is moved, in list order, to the visual position of its index in the list.
    // With columns A, B, C and names B, A: B moves to 0, giving B, A, C, and A is then already at
    // 1. A name that matches no column moves nothing.
    for (int posicao = 0; posicao < campos.size(); ++posicao)
        for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
            if (modelo->dataSet()->Fields(modelo->fieldIndex(coluna))->FieldName() == campos.at(posicao))
                titulos->moveSection(titulos->visualIndex(coluna), posicao);
}

TVXPanelForm *Dialogo(QObject *dono, TVXDesignPanel *painel, const char *nome, const QString &titulo)
{
    painel->setProperty("Caption", titulo);
    auto *form = new TVXPanelForm(dono);
    form->setObjectName(QString::fromLatin1(nome));
    form->setPanel(painel);
    return form;
}

void SomenteNumeros(QLineEdit *edit)
{
    // textEdited fires for typing and pasting but not for setText, so replacing the text here does
    // not call the handler again. Only the ASCII digits 0 to 9 are kept.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &texto) {
        QString digitos;
        for (QChar c : texto)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digitos += c;
        if (digitos != texto)
            edit->setText(digitos);
    });
}

QHBoxLayout *LinhaBotoes(std::initializer_list<QWidget *> esquerda, std::initializer_list<QWidget *> direita)
{
    auto *linha = new QHBoxLayout;
    for (QWidget *b : esquerda)
        linha->addWidget(b);
    linha->addStretch();
    for (QWidget *b : direita)
        linha->addWidget(b);
    return linha;
}

void Hospedar(QWidget *lugar, QWidget *conteudo)
{
    auto *layout = new QVBoxLayout(lugar);
    // Zero margins let the content fill the placeholder edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(conteudo);
}

TClientDataSet *TabelaTarefa(QObject *dono)
{
    auto *cds = new TClientDataSet(dono);
    cds->setObjectName(QStringLiteral("cdsTarefa"));
    for (const char *campo : {"ID_USUARIO", "ID_PROJETO", "ID_TIPO", "ID_SITUACAO", "ID_PRIORIDADE", "ID_ATRIBUIDO"})
        cds->FieldDefs().Add(QString::fromLatin1(campo), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("TITULO"), ftString, 255);
    cds->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftMemo);
    // CreateDataSet comes after all the field definitions, which it needs to build the table.
    cds->CreateDataSet();
    return cds;
}

} // namespace ElementosTicket
