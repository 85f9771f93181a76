/*
 * Lets the user view and edit the parameters of one named form as a scrolling list of rows, with a
 * search filter. The constructor wires the widgets and calls MontarItens, which fetches the form's
 * parameter list once and puts one TParamItem row per parameter into the scroll box layout.
 * Pesquisar hides rows whose name, description or both lack the search text; a second search first
 * rebuilds the rows. Gravar saves each row's parameter and closes the form.
 */
#include "params/FParametrosFomulario.h"

#include "components/ImagensPadrao.h"
#include "components/TVXButton.h"
#include "components/TVXImageList.h"
#include "data/DmGlobal.h"
#include "params/TParamItem.h"
#include "params/TParametro.h"
#include "params/TParametrosSistema.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Teclas.h"
#include "ui_FParametrosFomulario.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// The search field takes capitals only.
class TMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Each edit is uppercased in place, and Acceptable means no input is ever refused.
        input = input.toUpper();
        return Acceptable;
    }
};

// The values are used as combo-box indexes, so their order must match the combo's items.
enum TTipoPesquisa { NomeEDescricao, SoNome, SoDescricao };

} // namespace

TfrmParametrosFormulario::TfrmParametrosFormulario(QWidget *owner, const QString &nomeFormulario)
    : TfMdiChild(owner), ui(new Ui::TfrmParametrosFormulario)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmParametrosFormulario"));
    setFixedSize(741, 446);
    btnGravar = ui->btnGravar;
    edPesq = ui->edPesq;
    btPesquisar = ui->btPesquisar;
    cbTipoPesq = ui->cbTipoPesq;
    VXButton1 = ui->VXButton1;
    scParametros = ui->scParametros;
    UsarImagensPadrao();

    edPesq->setValidator(new TMaiusculas(edPesq));
    // the field handles Enter itself: the base must not turn it into Tab
    edPesq->setProperty("OnKeyPress", true);
    edPesq->installEventFilter(this);
    cbTipoPesq->setCurrentIndex(NomeEDescricao);

    // Saving and searching run inside ErrorDisplay::guarded so that errors are shown to the user;
    // closing needs no guard.
    connect(btnGravar, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { btnGravarClick(); }); });
    connect(btPesquisar, &QPushButton::clicked, this,
            [this] { ErrorDisplay::guarded([this] { btPesquisarClick(); }); });
    connect(VXButton1, &QPushButton::clicked, this, [this] { VXButton1Click(); });

    NomeFormulario = nomeFormulario;
    // NomeFormulario must be set before MontarItens because it selects which parameters are
    // listed.
    MontarItens();
}

TfrmParametrosFormulario::~TfrmParametrosFormulario()
{
    delete ui;
}

void TfrmParametrosFormulario::UsarImagensPadrao()
{
    // the shared pictures; a window opened without the global module (as
    // in tests) draws its own
    TVXImageList *imagens = DmGlobal ? DmGlobal->imPadrao : nullptr;
    // Pictures created as a fallback are owned by this form.
    if (!imagens)
        imagens = CriarImagensPadrao(this);
    for (TVXButton *botao : {btnGravar, btPesquisar, VXButton1})
        botao->setImageList(imagens);
}

void TfrmParametrosFormulario::FormCreate()
{
    TfMdiChild::FormCreate();
    FiltroAplicado = false;
}

void TfrmParametrosFormulario::FormShow()
{
    TfMdiChild::FormShow();
    RolarParaOTopo();
}

void TfrmParametrosFormulario::FormClose(TCloseAction &action)
{
    TfMdiChild::FormClose(action);
    // the parameters belong to the catalogue, the rows to the scroll box
    ListaParametros.clear();
    Itens.clear();
}

void TfrmParametrosFormulario::MontarItens()
{
    // The list is fetched only once. Later rebuilds create new rows from the same TParametro
    // objects.
    if (!m_listaObtida) {
        ListaParametros = ParametrosSistema()->ParametrosDoFormulario(NomeFormulario);
        m_listaObtida = true;
    }
    auto *linhas = qobject_cast<QVBoxLayout *>(scParametros->widget()->layout());
    // Only the pointers are dropped; btPesquisarClick schedules the old row widgets for deletion
    // before calling this.
    Itens.clear();
    for (TParametro *parametro : ListaParametros) {
        auto *item = new TParamItem(scParametros, parametro);
        // each row goes on top of the ones before it: names read ascending
        linhas->insertWidget(0, item);
        item->show();
        Itens.append(item);
    }
    RolarParaOTopo();
}

void TfrmParametrosFormulario::RolarParaOTopo()
{
    scParametros->verticalScrollBar()->setValue(0);
}

QString TfrmParametrosFormulario::TextoPesquisado(const TParamItem *item) const
{
    switch (cbTipoPesq->currentIndex()) {
    case SoNome:
        return item->lbNome->text();
    case SoDescricao:
        return item->lbDescricao->text();
    default:
        return item->lbNome->text() + item->lbDescricao->text();
    }
}

void TfrmParametrosFormulario::btPesquisarClick()
{
    // Repainting stays off during the rebuild and the filter. Liberar turns it back on at any
    // exit, including an exception.
    setUpdatesEnabled(false);
    struct Liberar {
        QWidget *janela;
        ~Liberar() { janela->setUpdatesEnabled(true); }
    } liberar{this};

    if (FiltroAplicado) {
        // start again from the stored values: unsaved edits are dropped
        for (TParamItem *item : std::as_const(Itens)) {
            // Rows are hidden at once, then deleted by the event loop.
            item->hide();
            item->deleteLater();
        }
        MontarItens();
        FiltroAplicado = false;
    }
    // With empty text, the rebuild leaves every row visible and the filter cleared.
    if (!edPesq->text().isEmpty()) {
        FiltroAplicado = true;
        // Both sides are uppercased, so the match ignores case.
        const QString procurado = edPesq->text().toUpper();
        for (TParamItem *item : std::as_const(Itens))
            item->setVisible(TextoPesquisado(item).toUpper().contains(procurado));
        RolarParaOTopo();
    }
}

void TfrmParametrosFormulario::btnGravarClick()
{
    // Every row is saved, including rows that the filter hides.
    for (TParamItem *item : std::as_const(Itens))
        item->Parametro->Gravar();
    close();
}

void TfrmParametrosFormulario::VXButton1Click()
{
    close();
}

bool TfrmParametrosFormulario::edPesqKeyPress(QEvent *event)
{
    auto *tecla = static_cast<QKeyEvent *>(event);
    // Only Enter is consumed; other keys reach the field normally.
    if (!Teclas::EhEnter(tecla))
        return false;
    btPesquisar->click();
    return true;
}

bool TfrmParametrosFormulario::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the search field are intercepted; everything else goes to the base
    // filter.
    if (watched == edPesq && event->type() == QEvent::KeyPress && edPesqKeyPress(event))
        return true;
    return TfMdiChild::eventFilter(watched, event);
}
