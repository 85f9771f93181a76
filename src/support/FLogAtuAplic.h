#pragma once

#include "components/FMdiChild.h"
#include "platform/net/HttpClient.h"
#include "support/DelegateCores.h"

#include <QColor>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextBrowser;
class TClientDataSet;
class TDataSetTableModel;
class TNavegadorHtml;

namespace Ui {
class TfrmLogAtuAplic;
}

// The versions the maker published for one window, fetched from the
// maker's version-log service when the window opens; versions newer than
// this program are drawn in red. Loading failures abort the construction.
class TfrmLogAtuAplic : public TfMdiChild {
    Q_OBJECT
public:
    // programa: the suite's code ("ZPX"); nomeFormulario: the calling
    // window's upper-cased component name.
    TfrmLogAtuAplic(QWidget *owner, const QString &programa, const QString &nomeFormulario);
    ~TfrmLogAtuAplic() override;

    void CarregarLog(const QString &programa, const QString &nomeFormulario);
    static void ExibirHtml(QTextBrowser *navegador, const QString &html);

    void btFecharClick();
    void btFiltrarClick();
    void dbgLogTitleClick(int coluna);

    // Whether the version of a grid row is above this program's (third
    // number of a.b.c.d), and the colours its cells are drawn in.
    bool VersaoNaoInstalada(int linha) const;
    using TCores = TCoresCelula;
    std::optional<TCores> CoresCelula(int linha, bool selecionada) const;

    TClientDataSet *cdsLog = nullptr;
    TDataSetTableModel *dsLog = nullptr;
    QTableView *dbgLog = nullptr;
    TNavegadorHtml *WebBrowser1 = nullptr;
    QLineEdit *edDescAtu = nullptr;
    QPushButton *btFiltrar = nullptr;
    QPushButton *btFechar = nullptr;
    QLabel *Label1 = nullptr;
    HttpClient Conexao;

protected:
    void FormShow() override;

private:
    void CriarTabela();
    void MontarGrade();
    void cdsLogAfterScroll();

    std::unique_ptr<Ui::TfrmLogAtuAplic> ui;
};
