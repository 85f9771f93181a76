#pragma once

#include "components/FMdiChild.h"
#include "components/TVXButton.h"
#include "platform/core/Job.h"
#include "platform/net/HttpClient.h"
#include "registry/RespostaConsulta.h"

#include <QHash>
#include <QMap>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Ui {
class TfrmAtualizarCadClienteSintegra;
}

// Compares a customer's or supplier's record with the public company
// registry (queried through the maker's service, one credit a query), marks
// what differs, lets single current values be copied back and saves the
// edited values with an audit entry.
class TfrmAtualizarCadClienteSintegra : public TfMdiChild {
    Q_OBJECT
public:
    explicit TfrmAtualizarCadClienteSintegra(QWidget *owner);
    ~TfrmAtualizarCadClienteSintegra() override;

    // Opens the window for a record, modally (the finders' "Atualizar").
    // Token or balance failures raise before the window is shown.
    static void Abrir(QWidget *owner, const QString &tipo, const QString &cnpj, int codigo);

    void DefinirTipo(const QString &tipo);
    void DefinirCnpj(const QString &cnpj);
    void AbrirCadastroAtual(int codigo);
    // Token and balance; raises what the services answered.
    void ObterToken();
    void AtualizarSaldo();

    void btPesquisarClick();
    void btGravarClick();
    void btFecharClick();
    void cbRegimeTributarioChange();
    void ConsultarCadastro();
    void PreencherConsulta(const TDadosConsulta &dados);
    bool CompararTodos();
    // The registry's postal code: 8 characters become "NNNNN-NNN", anything
    // else is kept as it came (the finder's display rule drops hyphens).
    static QString FormatarCep(const QString &cep);

    bool Consultando() const { return m_consultando; }
    int Saldo() const { return m_saldo; }
    bool RegimeEditavel() const { return m_regimeEditavel; }
    QString ValorAtual(const QString &campo) const { return m_atual.value(campo); }
    // The folder of the answer and error files.
    static QString PastaTemp();
    // Company codes for which the tax regime is compared and saved.
    static const QStringList &EmpresasRegimeEditavel();

    static const QColor CorDiferente;

    QLineEdit *edtNome, *edtIE, *edtRua, *edtNumero, *edtComplemento, *edtBairro, *edtCEP, *edtCidade, *edtUF,
        *edtFone, *edtEmail, *edtStatus;
    QComboBox *cbRegimeTributario;
    QLabel *lblCNPJ, *lblSaldoCreditos, *dblRTrib, *lblRTrib;
    TVXButton *btPesquisar, *btGravar, *btFechar;
    HttpClient Conexao;

protected:
    void FormCreate() override;
    void FormClose(TCloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TCampo {
        QString campo;     // field of the current record
        QLineEdit *edit;
        QLabel *legenda;
        QLabel *atual;
    };
    void LigarTela();
    void CompararCampo(QLineEdit *edit, const QString &campo);
    void CompararRegime();
    void CopiarAtual(const TCampo &c);
    void CopiarRegime();
    void MostrarEspera(bool mostrar);
    QString Titulo() const;
    static QString DescricaoRegime(const QString &codigo);

    std::unique_ptr<Ui::TfrmAtualizarCadClienteSintegra> ui;
    QString m_tipo;
    QString m_cnpj;
    int m_codigo = 0;
    QString m_token;
    int m_saldo = 0;
    bool m_diferencas = false;
    bool m_regimeEditavel = false;
    bool m_consultando = false;
    bool m_encontrado = false;
    QHash<QString, QString> m_atual;
    QList<TCampo> m_campos;
    QWidget *m_espera = nullptr;
    QPointer<Job> m_consulta;
};

// Lets the customer finder and the supplier search open the consultation
// from their "Atualizar" buttons.
void RegistrarConsultaCadastro();
