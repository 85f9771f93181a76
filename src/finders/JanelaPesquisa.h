#pragma once

#include <QDialog>

class QTableView;
class TClientDataSet;
class TDataSetProvider;
class TDataSetTableModel;
class TSQLQuery;

// What the suite's search windows share: a modal dialog whose handlers run
// guarded, buttons with the shared pictures, and a result grid over a
// client dataset (whole rows, every other row tinted, a title click sorts).
class TJanelaPesquisa : public QDialog {
    Q_OBJECT
public:
    explicit TJanelaPesquisa(QWidget *owner);

    // Runs the window modally and returns its result (QDialog::Accepted: OK).
    int ShowModal() { return exec(); }

    // Rows the result grid reads at a time: the first ones show at once,
    // the next as the grid scrolls to its end.
    static constexpr int LinhasPorPacote = 200;

    // Closing the window ends its search (and the rows left on the server).
    void done(int resultado) override;

    // Every other row of the result grids.
    static QColor CorLinhaPar() { return QColor(223, 239, 255); }

    // The result: query, provider and the rows the grid shows (read in
    // packets of LinhasPorPacote).
    TSQLQuery *sqlProcura;
    TDataSetProvider *dspProcura;
    TClientDataSet *cdsProcura;

protected:
    // Gives every TVXButton of the window the shared pictures.
    void UsarImagensPadrao();
    TDataSetTableModel *PrepararGrade(QTableView *grade, TClientDataSet *dataSet);
    // Shows the columns of the grid again after the fields' settings changed,
    // each as wide as its display width.
    static void AjustarColunas(QTableView *grade, TDataSetTableModel *modelo);
    // Runs work with the hourglass cursor, reporting any error.
    static void ComAmpulheta(const std::function<void()> &work);
};
