/*
 * Lists the users from USUARIOS and, on "Entrar", checks the chosen user's password through
 * TSenhasOperador. Each refusal goes through Recusar, which counts failures, disables "Entrar" for
 * a pause of 1500 ms times that count, and on reaching MaximoTentativas rejects the dialog. A user
 * without a password who holds the password-management option sets the first one by typing it
 * again. On success the user name is kept in m_usuario and the dialog is accepted.
 */
#include "app/FLoginOperador.h"

#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/MessageBox.h"
#include "session/OpcoesAcesso.h"
#include "session/SenhasOperador.h"
#include "ui_FLoginOperador.h"

#include <QInputDialog>
#include <QTimer>

namespace {

// the pause after each failure grows, so guessing costs time
constexpr int PausaPorFalhaMs = 1500;

} // namespace

TfrmLoginOperador::TfrmLoginOperador(TCRSQLConnection *acesso, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmLoginOperador), m_acesso(acesso), m_pausa(new QTimer(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmLoginOperador"));
    m_pausa->setSingleShot(true);
    // The pause ends by enabling "Entrar" again and returning focus to the cleared password field.
    connect(m_pausa, &QTimer::timeout, this, [this] {
        ui->btEntrar->setEnabled(true);
        ui->edSenha->setFocus();
    });
    connect(ui->btEntrar, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { btEntrarClick(); }); });
    connect(ui->btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    CarregarUsuarios();
    ui->edSenha->setFocus();
}

TfrmLoginOperador::~TfrmLoginOperador() { delete ui; }

void TfrmLoginOperador::CarregarUsuarios()
{
    TSQLQuery q;
    q.SQLConnection = m_acesso;
    q.SQL << QStringLiteral("select NOME_US from USUARIOS order by NOME_US");
    q.Open();
    for (; !q.Eof(); q.Next())
        ui->cbUsuario->addItem(q.FieldByName(QStringLiteral("NOME_US")).AsString());
}

void TfrmLoginOperador::Recusar(const QString &texto)
{
    ++m_falhas;
    ui->edSenha->clear();
    // With MaximoTentativas at 3, the third failure shows the message with a critical box and
    // closes the dialog instead of pausing.
    if (m_falhas >= MaximoTentativas) {
        MessageBox::show(windowTitle(), texto + QStringLiteral("\nNúmero de tentativas esgotado."),
                         QMessageBox::Critical);
        reject();
        return;
    }
    ui->lbMensagem->setText(texto);
    ui->btEntrar->setEnabled(false);
    // The pause grows with each failure: 1500 ms after the first, 3000 ms after the second.
    m_pausa->start(PausaPorFalhaMs * m_falhas);
}

void TfrmLoginOperador::btEntrarClick()
{
    // Nothing is checked while the pause after a failure is running.
    if (!ui->btEntrar->isEnabled())
        return;
    const QString usuario = ui->cbUsuario->currentText();
    const QString senha = ui->edSenha->text();
    // An empty user is only reported; it does not count as a failed try.
    if (usuario.isEmpty()) {
        ui->lbMensagem->setText(QStringLiteral("Informe o operador."));
        return;
    }
    TSenhasOperador senhas(m_acesso);
    if (!senhas.TemSenha(usuario)) {
        const bool administra = OpcoesAcesso::UsuarioTemOpcao(m_acesso, usuario, OpcoesAcesso::GrupoExpedora,
                                                              OpcoesAcesso::SenhasOperadores);
        // A user without the management option, or one who cancels or mistypes the confirmation,
        // counts as a failed try.
        if (!administra || !DefinirPrimeiraSenha(usuario, senha)) {
            Recusar(QStringLiteral("Operador sem senha cadastrada. Peça ao responsável pelas senhas para defini-la."));
            return;
        }
    } else if (!senhas.Conferir(usuario, senha)) {
        Recusar(QStringLiteral("Operador ou senha inválidos."));
        return;
    }
    m_usuario = usuario;
    accept();
}

bool TfrmLoginOperador::DefinirPrimeiraSenha(const QString &usuario, const QString &senha)
{
    bool ok = false;
    const QString confirmacao = QInputDialog::getText(
        this, windowTitle(), QStringLiteral("Primeiro acesso de %1: digite a senha de novo para confirmá-la.").arg(usuario),
        QLineEdit::Password, QString(), &ok);
    // Cancelling the prompt or typing a different text leaves the password unset.
    if (!ok || confirmacao != senha)
        return false;
    TSenhasOperador(m_acesso).Definir(usuario, senha, usuario);
    return true;
}
