/*
 * Tests the window that lists and edits the stored parameters of one screen. Each test gets a
 * fresh ParamsFixture, opens the window through abrir with a screen name, and drives it through
 * its widgets: the search field and type, the value editors, and the Gravar and Fechar buttons.
 * Results are then read back through the fixture's stored values, write counts and audit lines.
 * Two views of the rows are used: linhasNaTela follows the layout from top to bottom, while linha
 * searches form->Itens, which the tests show holds the same rows in reverse order.
 */
#include "ParamsFixture.h"

#include "app/Suporte.h"
#include "components/TVXButton.h"
#include "components/TVXImageList.h"
#include "data/DmGlobal.h"
#include "params/FParametrosFomulario.h"
#include "params/TParamItem.h"
#include "params/TParametro.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// The nine parameters FRMEMAILPEDIDOS lists under group SMTP, in the ascending order the screen
// shows them. Tests compare nomesVisiveis against this list, so its order matters.
const QStringList NomesSmtp{"AUTENTICAR", "EMAIL_REMETENTE", "HOST", "NOME_REMETENTE", "PORTA",
                            "SENHA",      "SSL",             "USUARIO", "VERSAO_SSL"};

// The window as the support menu opens it, but shown without a modal loop
// so the test can drive it.
std::unique_ptr<TfrmParametrosFormulario> abrir(const QString &janela)
{
    // Built through TfMdiChild::Criar with no owner and the path "/Parametros", which layout reads
    // back as CaminhoTela. The unique_ptr is the only owner, since there is no parent widget to
    // delete the form.
    std::unique_ptr<TfrmParametrosFormulario> form(
        TfMdiChild::Criar<TfrmParametrosFormulario>(nullptr, QStringLiteral("/Parametros"), janela));
    // show() returns at once, unlike a modal run, so the test can type and click afterwards; the
    // modal path is exercised only in menuDeSuporteAbreAJanela.
    form->show();
    return form;
}

// Rows as the user sees them, from top to bottom.
QList<TParamItem *> linhasNaTela(TfrmParametrosFormulario *form)
{
    QList<TParamItem *> linhas;
    // Rows live in the layout of the scroll area's content widget; entries that are not TParamItem
    // (for example, layout items with no widget) give null from qobject_cast and are skipped.
    QLayout *layout = form->scParametros->widget()->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto *item = qobject_cast<TParamItem *>(layout->itemAt(i)->widget()))
            linhas << item;
    return linhas;
}

// Search hides rows instead of removing them, so visibility, not presence in the layout, is what
// tells which rows the user sees.
QStringList nomesVisiveis(TfrmParametrosFormulario *form)
{
    QStringList nomes;
    for (TParamItem *item : linhasNaTela(form))
        if (!item->isHidden())
            nomes << item->lbNome->text();
    return nomes;
}

// Searches Itens rather than the layout, so after a rebuild it finds the new row object. It
// returns null for an unknown name, and callers dereference the result directly.
TParamItem *linha(TfrmParametrosFormulario *form, const QString &nome)
{
    for (TParamItem *item : form->Itens)
        if (item->Parametro->Nome == nome)
            return item;
    return nullptr;
}

// Index 0 searches name and description, 1 name only, 2 description only. Clearing first makes the
// text replace any earlier search, and the text is typed so it passes through the field's
// upper-casing ("som" becomes "SOM"). Return is what applies the search; btPesquisar is never
// clicked.
void pesquisar(TfrmParametrosFormulario *form, int tipo, const QString &texto)
{
    form->cbTipoPesq->setCurrentIndex(tipo);
    form->edPesq->clear();
    QTest::keyClicks(form->edPesq, texto);
    QTest::keyClick(form->edPesq, Qt::Key_Return);
}

// A working window for the support menu to open the parameters of.
class TfrmJanelaTeste : public TfMdiChild {
public:
    // menuDeSuporteAbreAJanela expects the window opened from here to report NomeFormulario
    // "FRMEXPEDORA", the upper-case form of this object name.
    explicit TfrmJanelaTeste(QWidget *owner) : TfMdiChild(owner) { setObjectName(QStringLiteral("frmExpedora")); }
};

} // namespace

// Every private slot is one test; QtTest runs init before and cleanup after each one, including
// each row of a _data table.
class TstParametrosFormulario : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout();
    void imagensDoModuloGlobal();
    void linhasDaExpedicao();
    void selecaoIgnoraCaixa_data();
    void selecaoIgnoraCaixa();
    void valorForaDasOpcoesVoltaIgual();
    void edicaoGravaEAudita();
    void duploCliqueCopiaReferencia();
    void pesquisa_data();
    void pesquisa();
    void pesquisaVaziaReconstroi();
    void gravaLinhasEscondidas();
    void segundaPesquisaDescartaEdicoes();
    void fecharNaoGrava();
    void janelaSemParametros();
    void falhaAoGravarParaNaqueleParametro();
    void senhaNaoAparece();
    void menuDeSuporteAbreAJanela();

private:
    // Owns the database state for one test; gravar seeds values, and valor, escritas and auditoria
    // read back what the window did.
    std::unique_ptr<ParamsFixture> f;
};

void TstParametrosFormulario::init()
{
    // A new fixture for every test, so stored values and audit lines never leak from one test into
    // the next.
    f = std::make_unique<ParamsFixture>();
}

void TstParametrosFormulario::cleanup()
{
    // Rows discarded by a rebuild are freed only when DeferredDelete events run
    // (pesquisaVaziaReconstroi relies on this), so they are flushed while the fixture still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.reset();
}

void TstParametrosFormulario::layout()
{
    auto form = abrir("FRMEXPEDORA");
    QCOMPARE(form->windowTitle(), QStringLiteral("Parametros do Fomulário"));
    QCOMPARE(form->size(), QSize(741, 446));
    QCOMPARE(form->NomeFormulario, QStringLiteral("FRMEXPEDORA"));
    QCOMPARE(form->CaminhoTela, QStringLiteral("/Parametros"));
    QCOMPARE(form->btnGravar->text(), QStringLiteral("&Gravar"));
    QCOMPARE(form->btPesquisar->text(), QStringLiteral("Pesquisar"));
    QCOMPARE(form->VXButton1->text(), QStringLiteral("Fechar"));
    QCOMPARE(form->cbTipoPesq->count(), 3);
    QCOMPARE(form->cbTipoPesq->itemText(0), QStringLiteral("Nome / Descrição Parâmetro"));
    QCOMPARE(form->cbTipoPesq->itemText(1), QStringLiteral("Nome Parâmetro"));
    QCOMPARE(form->cbTipoPesq->itemText(2), QStringLiteral("Descrição Parâmetro"));
    QCOMPARE(form->cbTipoPesq->currentIndex(), 0);
    QVERIFY(!form->FiltroAplicado);
    // Each of the three buttons must have resolved an image index, take focus only on click, and
    // carry an action name.
    for (TVXButton *botao : {form->btnGravar, form->btPesquisar, form->VXButton1}) {
        QVERIFY(botao->ResolvedIndex() >= 0);
        QCOMPARE(botao->focusPolicy(), Qt::ClickFocus);
    }
    QCOMPARE(form->btnGravar->Action(), QStringLiteral("GRAVAR"));
    QCOMPARE(form->btPesquisar->Action(), QStringLiteral("PESQUISAR"));
    QCOMPARE(form->VXButton1->Action(), QStringLiteral("FECHAR"));
    // the search field takes capitals
    QTest::keyClicks(form->edPesq, "som");
    QCOMPARE(form->edPesq->text(), QStringLiteral("SOM"));
}

void TstParametrosFormulario::imagensDoModuloGlobal()
{
    // The inner scope destroys the form before DmGlobal is deleted, so the form never outlives the
    // image list its buttons point to.
    CriarDmGlobal(nullptr);
    {
        auto form = abrir("FRMEXPEDORA");
        QVERIFY(DmGlobal->imPadrao);
        QCOMPARE(form->btnGravar->ImageList(), DmGlobal->imPadrao);
    }
    delete DmGlobal;
}

void TstParametrosFormulario::linhasDaExpedicao()
{
    f->gravar("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "N");
    f->gravar("EXPEDORA", "VALIDAR_NUMERO_PEDIDO_CLIENTE", "S");
    auto form = abrir("FRMEXPEDORA");
    // Waiting for exposure lets the layout assign real geometry before the tops of rows are
    // compared.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    const QList<TParamItem *> linhas = linhasNaTela(form.get());
    // FRMEXPEDORA shows four EXPEDORA rows in ascending name order; only two of them have stored
    // values, yet all four appear.
    QCOMPARE(linhas.size(), 4);
    QCOMPARE(linhas.at(0)->lbNome->text(), QStringLiteral("DESABILITAR_SOM_MENSAGEM"));
    QCOMPARE(linhas.at(1)->lbNome->text(), QStringLiteral("DIAS_ALERTA_PENDENTE"));
    QCOMPARE(linhas.at(2)->lbNome->text(), QStringLiteral("EXIGIR_LOGIN_OPERADOR"));
    QCOMPARE(linhas.at(3)->lbNome->text(), QStringLiteral("VALIDAR_NUMERO_PEDIDO_CLIENTE"));
    QVERIFY(linhas.at(0)->geometry().top() < linhas.at(1)->geometry().top());
    // the list keeps the catalogue's descending order
    QCOMPARE(form->Itens.first(), linhas.last());
    QVERIFY(linhas.at(1)->edValor); // the number of days is typed

    QCOMPARE(linhas.at(0)->lbDescricao->text(), QStringLiteral("Desabilita a emissão de som na exibição das mensagens."));
    QCOMPARE(linhas.at(0)->lbNome->toolTip(), QStringLiteral("Grupo: EXPEDORA"));
    // The three yes/no parameters get a fixed, non-editable combo with "S" then "N" and the
    // standard row height.
    for (TParamItem *item : {linhas.at(0), linhas.at(2), linhas.at(3)}) {
        QVERIFY(!item->edValor);
        QVERIFY(item->cbValor);
        QCOMPARE(item->cbValor->count(), 2);
        QCOMPARE(item->cbValor->itemText(0), QStringLiteral("S"));
        QCOMPARE(item->cbValor->itemText(1), QStringLiteral("N"));
        QVERIFY(!item->cbValor->isEditable());
        QCOMPARE(item->height(), TParamItem::Altura);
    }
    QCOMPARE(linhas.at(0)->cbValor->currentText(), QStringLiteral("N"));
    QCOMPARE(linhas.at(3)->cbValor->currentText(), QStringLiteral("S"));
    QCOMPARE(linhas.at(0)->Parametro->ValorLido, QStringLiteral("N"));
}

void TstParametrosFormulario::selecaoIgnoraCaixa_data()
{
    // Maps a stored text to the combo index it should select: "s" matches "S" at 0 ignoring case,
    // "N" is 1, and a value outside the options or an empty one leaves no selection (-1).
    QTest::addColumn<QString>("armazenado");
    QTest::addColumn<int>("indice");
    QTest::newRow("minúscula") << "s" << 0;
    QTest::newRow("exata") << "N" << 1;
    QTest::newRow("fora das opções") << "X" << -1;
    QTest::newRow("vazio") << "" << -1;
}

void TstParametrosFormulario::selecaoIgnoraCaixa()
{
    QFETCH(QString, armazenado);
    QFETCH(int, indice);
    f->gravar("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", armazenado);
    auto form = abrir("FRMEXPEDORA");
    QCOMPARE(linha(form.get(), "DESABILITAR_SOM_MENSAGEM")->cbValor->currentIndex(), indice);
    // with several equal options the last one is chosen
    QCOMPARE(TParamItem::IndiceDaOpcao({"a", "B", "A"}, "a"), 2);
}

void TstParametrosFormulario::valorForaDasOpcoesVoltaIgual()
{
    // "talvez" matches no option, so its combo has no selection, and "s" selects "S". Saving still
    // writes back the original text unchanged, once per parameter, with no audit line, because
    // nothing differs from what was read.
    f->gravar("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "talvez");
    f->gravar("EXPEDORA", "VALIDAR_NUMERO_PEDIDO_CLIENTE", "s");
    auto form = abrir("FRMEXPEDORA");
    form->btnGravar->click();
    QVERIFY(form->isHidden());
    QCOMPARE(f->valor("EXPEDORA", "DESABILITAR_SOM_MENSAGEM"), QStringLiteral("talvez"));
    QCOMPARE(f->valor("EXPEDORA", "VALIDAR_NUMERO_PEDIDO_CLIENTE"), QStringLiteral("s"));
    QCOMPARE(f->escritas("EXPEDORA", "DESABILITAR_SOM_MENSAGEM"), 1);
    QCOMPARE(f->escritas("EXPEDORA", "VALIDAR_NUMERO_PEDIDO_CLIENTE"), 1);
    QVERIFY(f->auditoria().isEmpty());
}

void TstParametrosFormulario::edicaoGravaEAudita()
{
    f->gravar("SMTP", "HOST", "smtp.antigo");
    f->gravar("SMTP", "AUTENTICAR", "0");
    auto form = abrir("FRMEMAILPEDIDOS");
    // HOST is free text, so it has a line edit; AUTENTICAR has a combo whose second option stores
    // "1".
    QLineEdit *host = linha(form.get(), "HOST")->edValor;
    QVERIFY(host);
    QCOMPARE(host->text(), QStringLiteral("smtp.antigo"));
    host->selectAll();
    QTest::keyClicks(host, "smtp.novo");
    QComboBox *autenticar = linha(form.get(), "AUTENTICAR")->cbValor;
    autenticar->setCurrentIndex(1);
    form->btnGravar->click();

    QCOMPARE(f->valor("SMTP", "HOST"), QStringLiteral("smtp.novo"));
    QCOMPARE(f->valor("SMTP", "AUTENTICAR"), QStringLiteral("1"));
    // rows are saved in the list's order (descending names)
    QCOMPARE(f->auditoria(),
             (QStringList{"SMTP|PARAM|HOST||smtp.antigo|smtp.novo", "SMTP|PARAM|AUTENTICAR||0|1"}));
    // Saving writes a row for every SMTP parameter, even ones never set before; "<sem linha>" is
    // what the fixture returns for a missing row, as fecharNaoGrava shows.
    for (const QString &nome : NomesSmtp)
        QVERIFY2(f->valor("SMTP", nome) != QLatin1String("<sem linha>"), qPrintable(nome));
}

void TstParametrosFormulario::duploCliqueCopiaReferencia()
{
    auto form = abrir("FRMEXPEDORA");
    TParamItem *item = linha(form.get(), "DESABILITAR_SOM_MENSAGEM");
    // The other row's colour is checked against this one, so highlighting applies only to the
    // label that was double-clicked.
    const QColor antes = item->lbNome->palette().color(QPalette::WindowText);
    QVERIFY(antes != QColor(Qt::blue));
    QTest::mouseDClick(item->lbNome, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Parâmetro Grupo: EXPEDORA Param: DESABILITAR_SOM_MENSAGEM que Desabilita a emissão de som "
                            "na exibição das mensagens."));
    QCOMPARE(item->lbNome->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(linha(form.get(), "VALIDAR_NUMERO_PEDIDO_CLIENTE")->lbNome->palette().color(QPalette::WindowText), antes);
}

void TstParametrosFormulario::pesquisa_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("visiveis");
    // Six SMTP descriptions mention email, but only one name does, so type 1 narrows "email" to
    // EMAIL_REMETENTE.
    const QStringList descricaoEmail{"AUTENTICAR", "EMAIL_REMETENTE", "HOST", "PORTA", "SENHA", "USUARIO"};
    QTest::newRow("nome e descrição") << 0 << "email" << descricaoEmail;
    QTest::newRow("só nome") << 1 << "email" << QStringList{"EMAIL_REMETENTE"};
    QTest::newRow("só descrição") << 2 << "email" << descricaoEmail;
    // "_" occurs in three names and in no description, so a description-only search for it hides
    // every row.
    QTest::newRow("sublinhado, nome e descrição") << 0 << "_" << QStringList{"EMAIL_REMETENTE", "NOME_REMETENTE", "VERSAO_SSL"};
    QTest::newRow("sublinhado, só descrição") << 2 << "_" << QStringList{};
    // the name is followed directly by the description
    QTest::newRow("emenda nome e descrição") << 0 << "SSLconex" << QStringList{"SSL"};
    QTest::newRow("emenda só nome") << 1 << "SSLconex" << QStringList{};
    // The field upper-cases "provedor", yet it still matches HOST and PORTA, so description
    // matching ignores case.
    QTest::newRow("descrição em qualquer caixa") << 2 << "provedor" << QStringList{"HOST", "PORTA"};
}

void TstParametrosFormulario::pesquisa()
{
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(QStringList, visiveis);
    auto form = abrir("FRMEMAILPEDIDOS");
    QCOMPARE(nomesVisiveis(form.get()), NomesSmtp);
    pesquisar(form.get(), tipo, texto);
    QVERIFY(form->FiltroAplicado);
    QCOMPARE(nomesVisiveis(form.get()), visiveis);
    // The first filter hides rows without rebuilding them, so Itens still holds all nine.
    QCOMPARE(form->Itens.size(), NomesSmtp.size());
}

void TstParametrosFormulario::pesquisaVaziaReconstroi()
{
    auto form = abrir("FRMEMAILPEDIDOS");
    const QList<TParamItem *> primeiras = form->Itens;
    // An empty search with no filter applied does nothing: the same row objects remain.
    pesquisar(form.get(), 0, "");
    QVERIFY(!form->FiltroAplicado);
    QCOMPARE(form->Itens, primeiras); // nothing filtered yet: nothing rebuilt

    pesquisar(form.get(), 1, "HOST");
    QCOMPARE(nomesVisiveis(form.get()), QStringList{"HOST"});
    QCOMPARE(form->Itens, primeiras); // the first search keeps the rows

    // Clearing the search after a filter rebuilds every row: Itens gets new objects,
    // FiltroAplicado is cleared, and all nine show again.
    pesquisar(form.get(), 1, "");
    QVERIFY(!form->FiltroAplicado);
    QCOMPARE(nomesVisiveis(form.get()), NomesSmtp);
    QCOMPARE(form->Itens.size(), primeiras.size());
    for (TParamItem *nova : form->Itens)
        QVERIFY(!primeiras.contains(nova));
    // the old rows go away
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Until the flush above, the replaced rows would still sit in the layout next to the new ones.
    QCOMPARE(linhasNaTela(form.get()).size(), NomesSmtp.size());
}

void TstParametrosFormulario::gravaLinhasEscondidas()
{
    auto form = abrir("FRMEMAILPEDIDOS");
    QLineEdit *porta = linha(form.get(), "PORTA")->edValor;
    // PORTA has no stored value, so typing into the empty field gives exactly "587".
    QTest::keyClicks(porta, "587");
    pesquisar(form.get(), 1, "HOST");
    QVERIFY(linha(form.get(), "PORTA")->isHidden());
    // Hidden rows are saved too: all nine are written once, and PORTA is audited from empty to
    // 587.
    form->btnGravar->click();
    QVERIFY(form->isHidden());
    QCOMPARE(f->valor("SMTP", "PORTA"), QStringLiteral("587"));
    for (const QString &nome : NomesSmtp)
        QCOMPARE(f->escritas("SMTP", nome), 1);
    QCOMPARE(f->auditoria(), QStringList{"SMTP|PARAM|PORTA|||587"});
}

void TstParametrosFormulario::segundaPesquisaDescartaEdicoes()
{
    f->gravar("SMTP", "PORTA", "25");
    auto form = abrir("FRMEMAILPEDIDOS");
    QLineEdit *porta = linha(form.get(), "PORTA")->edValor;
    porta->selectAll();
    QTest::keyClicks(porta, "587");
    // The first search only hides rows, so the typed "587" survives it.
    pesquisar(form.get(), 1, "PORTA");
    QCOMPARE(linha(form.get(), "PORTA")->edValor->text(), QStringLiteral("587"));

    // A search while a filter is already applied rebuilds rows from the stored values, so the edit
    // is lost and PORTA shows "25" again; saving then writes "25" and audits nothing.
    pesquisar(form.get(), 1, "PORTA");
    QCOMPARE(nomesVisiveis(form.get()), QStringList{"PORTA"});
    QCOMPARE(linha(form.get(), "PORTA")->edValor->text(), QStringLiteral("25"));
    form->btnGravar->click();
    QCOMPARE(f->valor("SMTP", "PORTA"), QStringLiteral("25"));
    QVERIFY(f->auditoria().isEmpty());
}

void TstParametrosFormulario::fecharNaoGrava()
{
    auto form = abrir("FRMEMAILPEDIDOS");
    QTest::keyClicks(linha(form.get(), "HOST")->edValor, "smtp.x");
    // Fechar hides the window without writing, so HOST still has no row.
    form->VXButton1->click();
    QVERIFY(form->isHidden());
    QCOMPARE(f->valor("SMTP", "HOST"), QStringLiteral("<sem linha>"));
    QVERIFY(f->auditoria().isEmpty());
}

void TstParametrosFormulario::janelaSemParametros()
{
    auto form = abrir("FRMSEMPARAMETROS");
    QVERIFY(form->Itens.isEmpty());
    QVERIFY(linhasNaTela(form.get()).isEmpty());
    // With no rows, Gravar still closes the window and shows no message.
    form->btnGravar->click();
    QVERIFY(form->isHidden());
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TstParametrosFormulario::falhaAoGravarParaNaqueleParametro()
{
    // the database refuses one of the values
    f.reset();
    // The extra statements create an exception and a trigger that reject any PARAM value equal to
    // 'recusada', so saving fails exactly at PORTA.
    f = std::make_unique<ParamsFixture>(QStringList{
        "create exception E_RECUSA 'valor recusado'",
        "SET TERM ^ ;\ncreate trigger T_RECUSA for PARAM before insert or update as begin "
        "if (new.VALOR_PA = 'recusada') then exception E_RECUSA; end^\nSET TERM ; ^"});
    f->gravar("SMTP", "PORTA", "25");
    auto form = abrir("FRMEMAILPEDIDOS");
    QTest::keyClicks(linha(form.get(), "HOST")->edValor, "smtp.x");
    QTest::keyClicks(linha(form.get(), "USUARIO")->edValor, "eu");
    // setText replaces the stored "25"; keyClicks would have appended to it.
    linha(form.get(), "PORTA")->edValor->setText("recusada");
    form->btnGravar->click();

    // The window stays open and one message shows the database's text. Rows saved before PORTA in
    // descending order (USUARIO) keep their new values, PORTA keeps 25, and HOST, which comes
    // after PORTA, is never written.
    QVERIFY(!form->isHidden());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded().first().text.contains("valor recusado"));
    // descending order: USUARIO went before PORTA, HOST comes after it
    QCOMPARE(f->valor("SMTP", "USUARIO"), QStringLiteral("eu"));
    QCOMPARE(f->valor("SMTP", "PORTA"), QStringLiteral("25"));
    QCOMPARE(f->valor("SMTP", "HOST"), QStringLiteral("<sem linha>"));
}

void TstParametrosFormulario::senhaNaoAparece()
{
    f->gravar("SMTP", "SENHA", "segredo");
    auto form = abrir("FRMEMAILPEDIDOS");
    // The stored password is loaded into the editor but shown masked; other text parameters echo
    // normally.
    QCOMPARE(linha(form.get(), "SENHA")->edValor->echoMode(), QLineEdit::Password);
    QCOMPARE(linha(form.get(), "SENHA")->edValor->text(), QStringLiteral("segredo"));
    QCOMPARE(linha(form.get(), "HOST")->edValor->echoMode(), QLineEdit::Normal);
}

void TstParametrosFormulario::menuDeSuporteAbreAJanela()
{
    RegistrarJanelasSuporte();
    std::unique_ptr<TfrmJanelaTeste> janela(TfMdiChild::Criar<TfrmJanelaTeste>(nullptr, QStringLiteral("Expedora.exe")));
    janela->show();

    // Start values that fail the checks below unless the timer found the opened window.
    QString nome, caminho;
    QWidget *dono = nullptr;
    int linhas = -1;
    bool modal = false;
    int abertas = -1;
    // trigger() does not return while the modal window is open, so the inspection runs from a
    // zero-delay timer inside that loop. Clicking Fechar at the end lets trigger() return.
    QTimer::singleShot(0, [&] {
        auto *aberta = janela->findChild<TfrmParametrosFormulario *>();
        if (!aberta)
            return;
        nome = aberta->NomeFormulario;
        caminho = aberta->CaminhoTela;
        dono = aberta->parentWidget();
        linhas = int(aberta->Itens.size());
        modal = aberta->isModal() && aberta->isVisible();
        // a second request while one is open does nothing
        janela->mmParametro->trigger();
        abertas = int(janela->findChildren<TfrmParametrosFormulario *>().size());
        aberta->VXButton1->click();
    });
    janela->mmParametro->trigger();

    QCOMPARE(nome, QStringLiteral("FRMEXPEDORA"));
    QCOMPARE(caminho, QStringLiteral("/Parametros"));
    QCOMPARE(dono, janela.get());
    QCOMPARE(linhas, 4);
    QVERIFY(modal);
    QCOMPARE(abertas, 1);
    // freed on return
    QVERIFY(janela->findChildren<TfrmParametrosFormulario *>().isEmpty());
}

// QTEST_MAIN creates a QApplication, which these tests need for widgets, the clipboard and window
// exposure.
QTEST_MAIN(TstParametrosFormulario)
#include "tst_parametrosformulario.moc"
