#pragma once

#include "app/NotasPendentes.h"

#include <QDialog>
#include <QPointer>

class Job;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What is still to ship: the invoices issued and not shipped, by carrier and
// by day of issue (oldest first), with counts and volumes per group; those
// older than the parameter's number of days stand out. The list is read on a
// worker with a connection of its own, so the window stays usable while it
// refreshes (Esc or closing the window stops the refresh).
class TfrmPendentes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPendentes(QWidget *parent = nullptr);

    // Reads the list again in the background.
    void Atualizar();
    // The pending list of the chosen carrier (all when none is chosen)
    // through the report manager of this window's layouts.
    void Imprimir();
    // The items of the invoice of a row (a dialog).
    void MostrarItens(QTreeWidgetItem *item);

    bool Atualizando() const;
    int DiasAlerta() const { return m_diasAlerta; }
    const QVector<NotasPendentes::Transportadora> &Grupos() const { return m_grupos; }

    QTreeWidget *tvPendentes;
    QPushButton *btAtualizar;
    QPushButton *btImprimir;
    QLabel *lbStatus;

    // Parameter of the days after which a pending invoice is overdue.
    static inline const QString ParametroDiasAlerta = QStringLiteral("DIAS_ALERTA_PENDENTE");
    static constexpr int DiasAlertaPadrao = 3;

private:
    void Mostrar(QVector<NotasPendentes::Transportadora> grupos);
    QVector<NotasPendentes::Nota> NotasParaImprimir() const;

    QVector<NotasPendentes::Transportadora> m_grupos;
    int m_diasAlerta = DiasAlertaPadrao;
    QPointer<Job> m_job;
};

// The items of one invoice.
class TfrmItensNota : public QDialog {
    Q_OBJECT
public:
    TfrmItensNota(const NotasPendentes::Nota &nota, const QVector<NotasPendentes::Item> &itens,
                  QWidget *parent = nullptr);
};
