/*
 * The shipment scan window. A key filter on the code field sends the scanner's end-of-code key to
 * ProcessarLeitura, which wraps ProcessarCodigo so that errors land on the message line with
 * tones. ProcessarCodigo looks the invoice up through sqlCod and refuses an invoice already
 * shipped. When required, it also refuses a customer order already shipped under another invoice,
 * found through sqlPedEmb. Otherwise it fills the displays and calls GravarEmbarque, which inserts
 * through sqlAtuCod and grows the running totals. Those totals, m_ultimo and m_contados are shared
 * with EmbarqueEstornado, which subtracts an undone shipment.
 */
#include "app/FExpedora.h"

#include "app/ConsultaNota.h"
#include "app/EsquemaEmbarques.h"
#include "app/EstornoEmbarque.h"
#include "app/FFechamentoDia.h"
#include "app/FHistoricoEmbarques.h"
#include "app/FPendentes.h"
#include "app/FechamentosDia.h"
#include "app/LoginOperador.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/core/Localidade.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "reports/RomaneioEmbarque.h"
#include "session/Sistema.h"
#include "ui_FExpedora.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QKeyEvent>

// FormDestroy resets this to null only while it still points at the window being destroyed.
TfrmExpedora *frmExpedora = nullptr;

namespace {

const QString FormatoDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");
const QString FormatoDataHoraCurto = QStringLiteral("dd/MM/yyyy hh:mm");

// The already-shipped messages use the long pattern; the refusal from PedidoNaoEmbarcado uses the
// short one.
QString DataHora(const TField &campo, const QString &formato)
{
    return campo.AsDateTime().toString(formato);
}

// When a family is given, Liberation Serif and DejaVu Serif follow it as fallbacks, so the text
// keeps a serif face where the first family is not installed.
void AplicarFonte(QWidget *w, int pixels, bool negrito, const QString &familia = QString())
{
    QFont f = w->font();
    if (!familia.isEmpty())
        f.setFamilies({familia, QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    f.setPixelSize(pixels);
    f.setBold(negrito);
    w->setFont(f);
}

} // namespace

TfrmExpedora::TfrmExpedora(QWidget *owner) : TfMdiChild(owner), ui(new Ui::TfrmExpedora)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmExpedora"));
    // Each query is parented to the window, so Qt deletes it with the window; the object name lets
    // it be found by name.
    auto criarConsulta = [this](const char *nome) {
        auto *q = new TSQLQuery(this);
        q->setObjectName(QString::fromLatin1(nome));
        return q;
    };
    sqlCod = criarConsulta("sqlCod");
    // a scanned code longer than the invoice's columns is simply not an invoice
    sqlCod->EmptyOnOversizedText = true;
    sqlAtuCod = criarConsulta("sqlAtuCod");
    // The shipment time is taken from the database server's clock through the cast of 'NOW', not
    // from the station's.
    sqlAtuCod->SQL << QStringLiteral("insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, USUARIO_EM)")
                   << QStringLiteral("values (:FIL, :DOCTO, :SERIE, cast('NOW' as timestamp), :USUARIO);");
    sqlPedEmb = criarConsulta("sqlPedEmb");
    // Finds shipments of other orders that carry the same customer order number. The joins go from
    // each order to its invoice and keep only invoices with a shipment row, and P.NUM_PV <> :PED
    // leaves the scanned order out.
    sqlPedEmb->SQL << QStringLiteral("select E.*") << QStringLiteral("from PEDVENDA P")
                   << QStringLiteral("left join NOTASAI_PEDVEND NP on NP.NUMPED_NP = P.NUM_PV")
                   << QStringLiteral("inner join NOTASAI_EMBARQUE E on E.FILIAL_EM = NP.FILIAL_NP and E.DOCTO_EM = "
                                     "NP.NUMNOTA_NP and E.SERIE_EM = NP.SERIENOTA_NP")
                   << QStringLiteral("where P.NUMPEDCLI_PV = :PEDCLI and") << QStringLiteral("P.NUM_PV <> :PED");

    AplicarFonte(ui->edCodBar, 16, true);
    AplicarFonte(ui->Panel2, 16, true);
    AplicarFonte(ui->Panel1, 19, true);
    AplicarFonte(ui->lbMens, 20, true, QStringLiteral("Times New Roman"));
    ui->Panel2->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffff93; color: black; }"));
    ui->Panel1->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffff00; color: #0000ff; }"));
    ui->lbMens->setStyleSheet(QStringLiteral("QLabel { color: #ff0000; }"));
    ui->lbMens->hide();
    // Focus given to the window goes to the code field. The event filter lets m_leitor see each
    // key before the line edit does.
    setFocusProxy(ui->edCodBar);
    ui->edCodBar->installEventFilter(this);

    // the day's shipping manifest: F9 (keyPressEvent), or the report manager
    // of the support menu
    connect(GerenciadordeRelatrios1, &QAction::triggered, this, &TfrmExpedora::AbrirRomaneio);

    // Menu entries are appended to pmMenu at run time. The two operator-login entries stay hidden
    // until FormCreate finds that login is required.
    acHistoricoEmbarques = pmMenu->addAction(QStringLiteral("Histórico de embarques (F8)"));
    acHistoricoEmbarques->setObjectName(QStringLiteral("acHistoricoEmbarques"));
    connect(acHistoricoEmbarques, &QAction::triggered, this, &TfrmExpedora::AbrirHistorico);
    acEstornarEmbarque = pmMenu->addAction(QStringLiteral("Estornar embarque"));
    acEstornarEmbarque->setObjectName(QStringLiteral("acEstornarEmbarque"));
    connect(acEstornarEmbarque, &QAction::triggered, this, &TfrmExpedora::EstornarUltimo);
    connect(&AvisosEmbarque::instancia(), &AvisosEmbarque::estornado, this, &TfrmExpedora::EmbarqueEstornado);

    // operator login (when the desk requires it)
    acTrocarOperador = pmMenu->addAction(QStringLiteral("Trocar operador"));
    acTrocarOperador->setObjectName(QStringLiteral("acTrocarOperador"));
    acTrocarOperador->setVisible(false);
    connect(acTrocarOperador, &QAction::triggered, this, &TfrmExpedora::TrocarOperador);
    acSenhasOperadores = pmMenu->addAction(QStringLiteral("Senhas dos operadores"));
    acSenhasOperadores->setObjectName(QStringLiteral("acSenhasOperadores"));
    acSenhasOperadores->setVisible(false);
    // what is still to ship, and the close of the day's dispatch
    acPendentes = pmMenu->addAction(QStringLiteral("Notas a embarcar"));
    acPendentes->setObjectName(QStringLiteral("acPendentes"));
    // With this context and addAction on the window, F7 works while any child, such as the code
    // field, has focus.
    acPendentes->setShortcut(QKeySequence(Qt::Key_F7));
    acPendentes->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acPendentes);
    connect(acPendentes, &QAction::triggered, this, &TfrmExpedora::AbrirPendentes);
    acFechamento = pmMenu->addAction(QStringLiteral("Fechar expedição do dia"));
    acFechamento->setObjectName(QStringLiteral("acFechamento"));
    connect(acFechamento, &QAction::triggered, this, &TfrmExpedora::AbrirFechamento);
    // guarded shows any error of the password dialog, and focus returns to the code field in
    // either case so the next scan lands there.
    connect(acSenhasOperadores, &QAction::triggered, this, [this] {
        ErrorDisplay::guarded([this] { LoginOperador::RedefinirSenha(this); });
        ui->edCodBar->setFocus();
    });
}

// The list is shown before it is filled, so it stays open even if Atualizar throws; guarded
// reports that error.
void TfrmExpedora::AbrirPendentes()
{
    ErrorDisplay::guarded([this] {
        auto *janela = new TfrmPendentes(this);
        janela->show();
        janela->Atualizar();
    });
}

void TfrmExpedora::AbrirFechamento()
{
    ErrorDisplay::guarded([this] { (new TfrmFechamentoDia(this))->show(); });
}

void TfrmExpedora::TrocarOperador()
{
    ErrorDisplay::guarded([this] { LoginOperador::Entrar(this); });
    MostrarOperador();
    ui->edCodBar->setFocus();
}

void TfrmExpedora::MostrarOperador()
{
    const QString titulo = QStringLiteral("Atualização de Embarque de Notas Fiscais");
    const QString operador = Sistema()->Usuario;
    setWindowTitle(operador.isEmpty() ? titulo : titulo + QStringLiteral(" - Operador: ") + operador);
}

void TfrmExpedora::AbrirHistorico()
{
    ErrorDisplay::guarded([this] {
        // m_historico reads null once the history window is deleted, and then a new one is created
        // under the main form, or under this window's parent when no main form is set. An existing
        // one is made the active MDI subwindow, or activated as a plain window when it has no
        // subwindow.
        if (!m_historico) {
            QWidget *principal = Sistema()->FormPrincipal ? Sistema()->FormPrincipal.data() : parentWidget();
            m_historico = TfMdiChild::Criar<TfrmHistoricoEmbarques>(principal, QStringLiteral("Expedora.exe"));
        } else if (QMdiSubWindow *sub = m_historico->subWindow()) {
            sub->mdiArea()->setActiveSubWindow(sub);
        } else {
            m_historico->activateWindow();
        }
    });
}

void TfrmExpedora::EstornarUltimo()
{
    ErrorDisplay::guarded([this] {
        // m_ultimo has an empty document until GravarEmbarque records an invoice, and
        // EmbarqueEstornado empties it again. Undo therefore applies only to the last shipment
        // this window recorded that is not yet undone.
        if (m_ultimo.docto.isEmpty())
            Sistema()->Alerta(QStringLiteral("Nenhum embarque gravado nesta janela para estornar."));
        else
            EstornoEmbarque::Executar(this, m_ultimo);
    });
    ui->edCodBar->setFocus();
}

void TfrmExpedora::EmbarqueEstornado(const TEmbarque &embarque)
{
    // Example: an undone invoice counted with 3 volumes and 12 pairs takes 3 and 12 off the
    // totals. An invoice this window never recorded leaves the totals unchanged. Erasing the entry
    // keeps a repeated notice from subtracting twice.
    const auto contado = m_contados.constFind(embarque.Nome());
    if (contado != m_contados.constEnd()) {
        ui->ceTotVol->setValue(ui->ceTotVol->Value() - contado->volumes);
        ui->ceTotPar->setValue(ui->ceTotPar->Value() - contado->pares);
        m_contados.erase(contado);
    }
    // The displays are cleared only when the undone shipment is the one they show.
    if (embarque == m_ultimo) {
        m_ultimo = TEmbarque();
        LimparDisplays();
    }
}

void TfrmExpedora::keyPressEvent(QKeyEvent *event)
{
    // Only bare F8 and F9 are handled here; with any modifier the key goes on to the base class.
    if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::NoModifier) {
        AbrirHistorico();
        return;
    }
    // the code field does not use F9, so the key reaches the window
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        AbrirRomaneio();
        return;
    }
    TfMdiChild::keyPressEvent(event);
}

void TfrmExpedora::AbrirRomaneio()
{
    ErrorDisplay::guarded([this] { RomaneioEmbarque::Abrir(this); });
    ui->edCodBar->setFocus();
}

// FormDestroy runs guarded so that an exception from it does not escape the destructor.
TfrmExpedora::~TfrmExpedora()
{
    ErrorDisplay::guarded([this] { FormDestroy(); });
    delete ui;
}

// Both flags are on only when their parameter reads exactly "S"; any other value, or none, leaves
// them off. The schema updates run guarded, so a failure is shown in a box and the window still
// opens.
void TfrmExpedora::FormCreate()
{
    TfMdiChild::FormCreate();
    TSistema *s = Sistema();
    s->ConectarComponentes(this);
    SemSom = s->LerParametro(QStringLiteral("EXPEDORA"), QStringLiteral("DESABILITAR_SOM_MENSAGEM")) == QLatin1String("S");
    ValidarPedidoCliente =
        s->LerParametro(QStringLiteral("EXPEDORA"), QStringLiteral("VALIDAR_NUMERO_PEDIDO_CLIENTE")) == QLatin1String("S");
    // databases made before the history get its index on the first start
    ErrorDisplay::guarded([s] { EsquemaEmbarques::Atualizar(s->ConexaoDB); });
    LerAjustesDaBancada();
    // the close table arrives with this version: a database from before gets it now
    ErrorDisplay::guarded([s] { TFechamentosDia::GarantirTabela(s->ConexaoDB); });
    // The two login actions and the operator in the title appear only when LoginOperador::Exigido
    // is true.
    const bool comLogin = LoginOperador::Exigido();
    acTrocarOperador->setVisible(comLogin);
    acSenhasOperadores->setVisible(comLogin);
    if (comLogin)
        MostrarOperador();
}

// The scanner's framing and the sounds belong to the desk, so they live in
// the workstation's settings file.
void TfrmExpedora::LerAjustesDaBancada()
{
    // A key missing from the settings file reads as an empty string.
    const IniFile ini(AppPaths::settingsFile());
    auto ajuste = [&ini](const char *secao, const char *chave) {
        return ini.readString(QString::fromLatin1(secao), QString::fromLatin1(chave), QString());
    };
    m_leitor = LeitorCodigo(ajuste("LEITOR", "PREFIXO"), ajuste("LEITOR", "SUFIXO"));
    m_sinais.Carregar(ajuste("SONS", "SUCESSO"), ajuste("SONS", "RECUSA"), ajuste("SONS", "ERRO"));
    // told once, when the window opens, never in the middle of scanning
    if (!m_sinais.Problemas().isEmpty() && !SemSom)
        Sistema()->Alerta(m_sinais.Problemas().join(QLatin1Char('\n'))
                          + QStringLiteral("\nSerão usados os tons padrão para esses eventos."));
}

bool TfrmExpedora::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edCodBar && event->type() == QEvent::KeyPress) {
        // Classificar decides for each key: the end-of-code key runs the scan and is consumed, a
        // discarded key is consumed, and any other key reaches the line edit.
        switch (m_leitor.Classificar(*static_cast<QKeyEvent *>(event))) {
        case LeitorCodigo::Tecla::FimDoCodigo:
            ProcessarLeitura();
            return true;
        case LeitorCodigo::Tecla::Descartar:
            return true;
        case LeitorCodigo::Tecla::Normal:
            break;
        }
    }
    return TfMdiChild::eventFilter(watched, event);
}

void TfrmExpedora::FormDestroy()
{
    TfMdiChild::FormDestroy();
    // The check keeps a newer window's pointer from being reset by an older window's destruction.
    if (frmExpedora == this)
        frmExpedora = nullptr;
}

void TfrmExpedora::FormKeyPress(QChar &key)
{
    // Enter in the form runs the scan, and the key is set to a null character so that it goes no
    // further.
    if (key == QLatin1Char('\r')) {
        key = QChar(0);
        ProcessarLeitura();
        return;
    }
    TfMdiChild::FormKeyPress(key);
}

void TfrmExpedora::LimparDisplays()
{
    // Read-only displays: no undo to keep, so the text is simply replaced
    // (clear() selects and deletes, which costs several times more), and an
    // empty box, as after a refusal, is left alone.
    for (QLineEdit *e : {ui->edDocto, ui->edSerie, ui->edFilial, ui->edCli, ui->edTransp, ui->edVolume, ui->edPar})
        if (!e->text().isEmpty())
            e->setText(QString());
}

// The operator works by ear and the scanner keeps typing: an error of a scan
// is told like a refusal (message line, error tones, empty code field), never
// in a box that would take the next scan's keys.
void TfrmExpedora::ProcessarLeitura()
{
    try {
        ProcessarCodigo();
    } catch (const std::exception &e) {
        LimparDisplays(); // nothing was recorded: show no invoice as if it were
        MostrarFalha(ErrorDisplay::textOf(e), SinaisSonoros::Evento::Erro);
        ui->edCodBar->setFocus();
    }
}

void TfrmExpedora::ProcessarCodigo()
{
    LimparDisplays();
    // The field text passes through m_leitor.Limpar first, and an empty result is refused before
    // any query runs.
    const QString codigo = m_leitor.Limpar(ui->edCodBar->text());
    if (codigo.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o código."));
        return;
    }
    // sqlCod is rebuilt for every scan. ConsultaNota::Montar picks the SQL and its parameters from
    // the code, and the query is closed first so both can be replaced.
    sqlCod->Close();
    sqlCod->SQL.clear();
    const ConsultaNota consulta = ConsultaNota::Montar(codigo);
    sqlCod->SQL = consulta.sql;
    for (const auto &[nome, valor] : consulta.parametros)
        sqlCod->ParamByName(nome).setValue(valor);
    sqlCod->Open();
    if (sqlCod->Eof()) {
        MostrarMensagem(QStringLiteral("Nota Fiscal não encontrada."));
        return;
    }
    auto campo = [this](const char *nome) { return sqlCod->FieldByName(QString::fromLatin1(nome)); };
    // A non-null shipment time from the query means the invoice is already shipped. The message
    // names branch-number-series, the time and the user.
    if (!campo("DT_EMBARQUE_EM").IsNull()) {
        MostrarMensagem(QStringLiteral("Nota Fiscal ") + campo("FILIAL_NS").AsString() + QLatin1Char('-')
                        + campo("DOCTO_NS").AsString() + QLatin1Char('-') + campo("SERIE_NS").AsString()
                        + QStringLiteral(" já EMBARCADA na data ") + DataHora(campo("DT_EMBARQUE_EM"), FormatoDataHora)
                        + QStringLiteral(" por ") + campo("USUARIO_EM").AsString());
        return;
    }
    // Recording goes ahead when the order check passes or when ValidarPedidoCliente is off.
    const bool pedidoLivre = PedidoNaoEmbarcado(campo("NUMPEDCLI_PV").AsString(), campo("NUMPED_NP").AsString());
    if (pedidoLivre || !ValidarPedidoCliente) {
        ui->edDocto->setText(campo("DOCTO_NS").AsString());
        ui->edFilial->setText(campo("FILIAL_NS").AsString());
        ui->edSerie->setText(campo("SERIE_NS").AsString());
        ui->edCli->setText(campo("CODIGO_NS").AsString() + QStringLiteral(" - ") + campo("NOME_NS").AsString());
        ui->edTransp->setText(campo("TRANSP_NS").AsString() + QStringLiteral(" - ") + campo("NOME").AsString());
        ui->edPar->setText(Localidade::FormatarInteiro(campo("QTDE_PAR").AsLargeInt()));
        ui->edVolume->setText(Localidade::FormatarInteiro(campo("QTVOLUME_NS").AsLargeInt()));
        GravarEmbarque();
        return;
    }
    // This message reads the row that PedidoNaoEmbarcado left current in sqlPedEmb.
    auto embarque = [this](const char *nome) { return sqlPedEmb->FieldByName(QString::fromLatin1(nome)); };
    MostrarMensagem(QStringLiteral("Pedido ") + campo("NUMPEDCLI_PV").AsString() + QStringLiteral(" já EMBARCADO na N.F ")
                    + embarque("FILIAL_EM").AsString() + QLatin1Char('-') + embarque("DOCTO_EM").AsString()
                    + QLatin1Char('-') + embarque("SERIE_EM").AsString() + QStringLiteral(" em ")
                    + DataHora(embarque("DT_EMBARQUE_EM"), FormatoDataHora));
}

bool TfrmExpedora::PedidoNaoEmbarcado(const QString &pedidoCliente, const QString &pedido)
{
    // Without a customer order number there is nothing to compare: every
    // other order without one would match.
    if (pedidoCliente.trimmed().isEmpty())
        return true;
    // The query is closed before binding so the new values take effect. Any row found means
    // another order with this customer number has been shipped, and the first row names its
    // invoice.
    sqlPedEmb->Close();
    sqlPedEmb->ParamByName(QStringLiteral("PEDCLI")).setAsString(pedidoCliente);
    sqlPedEmb->ParamByName(QStringLiteral("PED")).setAsString(pedido);
    sqlPedEmb->Open();
    sqlPedEmb->First();
    if (sqlPedEmb->Eof())
        return true;
    auto embarque = [this](const char *nome) { return sqlPedEmb->FieldByName(QString::fromLatin1(nome)); };
    MostrarMensagem(QStringLiteral("Pedido ") + pedidoCliente + QStringLiteral(" já EMBARCADO na N.F ")
                    + embarque("FILIAL_EM").AsString() + QLatin1Char('-') + embarque("DOCTO_EM").AsString()
                    + QLatin1Char('-') + embarque("SERIE_EM").AsString() + QStringLiteral(" em ")
                    + DataHora(embarque("DT_EMBARQUE_EM"), FormatoDataHoraCurto));
    return false;
}

// Example: an invoice with 4 volumes and 10 pairs adds 4 and 10 to the totals only after the
// insert succeeds. If ExecSQL throws, the totals, m_ultimo and m_contados stay as they were.
void TfrmExpedora::GravarEmbarque()
{
    auto campo = [this](const char *nome) { return sqlCod->FieldByName(QString::fromLatin1(nome)); };
    sqlAtuCod->ParamByName(QStringLiteral("FIL")).setAsInteger(campo("FILIAL_NS").AsInteger());
    sqlAtuCod->ParamByName(QStringLiteral("DOCTO")).setAsString(campo("DOCTO_NS").AsString());
    sqlAtuCod->ParamByName(QStringLiteral("SERIE")).setAsString(campo("SERIE_NS").AsString());
    sqlAtuCod->ParamByName(QStringLiteral("USUARIO")).setAsString(Sistema()->Usuario);
    // read before the insert: once it succeeded, both totals grow together
    const qint64 volumes = campo("QTVOLUME_NS").AsLargeInt();
    const qint64 pares = campo("QTDE_PAR").AsLargeInt();
    sqlAtuCod->ExecSQL();

    ui->ceTotVol->setValue(ui->ceTotVol->Value() + volumes);
    ui->ceTotPar->setValue(ui->ceTotPar->Value() + pares);
    m_ultimo = TEmbarque{campo("FILIAL_NS").AsInteger(), campo("DOCTO_NS").AsString(), campo("SERIE_NS").AsString()};
    // The entry is keyed by the invoice name, so EmbarqueEstornado can find these counts;
    // recording the same name again replaces the entry.
    m_contados.insert(m_ultimo.Nome(), TContado{volumes, pares});
    // The notice is emitted only once the row has been inserted.
    emit AvisosEmbarque::instancia().gravado(m_ultimo);
    ui->lbMens->hide();
    ui->edCodBar->clear();
    Tocar(SinaisSonoros::Evento::Sucesso);
}

// A refusal is shown like any failure, with the refusal tone.
void TfrmExpedora::MostrarMensagem(const QString &texto) { MostrarFalha(texto, SinaisSonoros::Evento::Recusa); }

void TfrmExpedora::MostrarFalha(const QString &texto, SinaisSonoros::Evento evento)
{
    ui->lbMens->setText(texto);
    if (ui->lbMens->isHidden())
        ui->lbMens->show();
    // Emptying the code field readies it for the next scan.
    ui->edCodBar->clear();
    Tocar(evento);
}

void TfrmExpedora::Tocar(SinaisSonoros::Evento evento)
{
    // With SemSom on, nothing plays and the window is not repainted here.
    if (SemSom)
        return;
    // the tones hold the window: let the operator see the result first
    if (QLayout *l = layout())
        l->activate();
    repaint();
    m_sinais.Tocar(evento);
}
