#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
namespace rpt {
class ReportDialog;
}

// The sort dialog of a layout (its dialog page "dpOrdenacao"): the fields
// available and chosen, moved by double-click and by the up/down buttons,
// and the descending box. The runner's handlers replace the layout's own.
class TDialogoOrdenacao {
public:
    explicit TDialogoOrdenacao(rpt::ReportDialog &dialogo);

    QListWidget *listDisp = nullptr;
    QListWidget *listSelec = nullptr;
    QCheckBox *cbOrdenarDecrescente = nullptr;
    QComboBox *cbListaDB = nullptr;

    bool valido() const { return listDisp && listSelec; }
    // Fields of the dataset in listDisp, the stored order's fields moved to
    // listSelec, the box checked when the order is descending.
    void Preencher(const QStringList &campos, const QString &ordem);
    // The chosen order in the stored format ("A;B @DESC"); empty when none.
    QString Ordem() const;

    // Fields of a stored order, without the descending marker.
    static QStringList Campos(const QString &ordem);

private:
    static void Mover(QListWidget *de, QListWidget *para);
    void Deslocar(int passo);
};
