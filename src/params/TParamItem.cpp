/*
 * Builds one row of the parameters window for a TParametro: a bold name, a wrapped description and
 * a line edit, or a drop-down when the parameter has options. The constructor reads the stored
 * value, keeps it in ValorLido and seeds the editor with it. From then on each edit is copied into
 * Parametro->Valor, so saving only has to read the parameter. Double-clicking the name copies a
 * text reference to it.
 */
#include "params/TParamItem.h"

#include "params/TParametro.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace {

void FonteGrande(QWidget *w, bool negrito)
{
    QFont f = w->font();
    f.setPointSize(16);
    f.setBold(negrito);
    w->setFont(f);
}

} // namespace

// The row's parent is the scroll area's inner widget, so that widget must exist before any row is
// built.
TParamItem::TParamItem(QScrollArea *scrollBox, TParametro *parametro)
    : QFrame(scrollBox->widget()), Parametro(parametro)
{
    setObjectName(QStringLiteral("ParamItem"));
    setFixedHeight(Altura);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);

    lbNome = new QLabel(Parametro->Nome, this);
    lbNome->setObjectName(QStringLiteral("lbNome"));
    lbNome->move(10, 5);
    FonteGrande(lbNome, true);
    lbNome->adjustSize();
    lbNome->setToolTip(QStringLiteral("Grupo: ") + Parametro->Grupo);
    lbNome->installEventFilter(this);

    lbDescricao = new QLabel(Parametro->Descricao, this);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbDescricao->setGeometry(10, 30, 470, 50);
    lbDescricao->setWordWrap(true);
    lbDescricao->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // ValorLido is what Gravar compares Valor against to decide whether an audit entry is written.
    const QString valor = Parametro->LerValor();
    Parametro->ValorLido = valor;
    if (Parametro->Opcoes.isEmpty())
        CriarEdit(valor);
    else
        CriarCombo(valor);
}

void TParamItem::CriarEdit(const QString &valor)
{
    edValor = new QLineEdit(valor, this);
    edValor->setObjectName(QStringLiteral("edValor"));
    FonteGrande(edValor, false);
    edValor->setGeometry(500, 12, 200, edValor->sizeHint().height());
    if (Parametro->Secreto())
        edValor->setEchoMode(QLineEdit::Password);
    // Connected after the text is set, so the initial value is not written back; every keystroke
    // then updates Valor.
    connect(edValor, &QLineEdit::textChanged, this, [this](const QString &texto) { Parametro->Valor = texto; });
}

void TParamItem::CriarCombo(const QString &valor)
{
    cbValor = new QComboBox(this);
    cbValor->setObjectName(QStringLiteral("cbValor"));
    cbValor->setEditable(false);
    FonteGrande(cbValor, false);
    cbValor->addItems(Parametro->Opcoes);
    // This runs before the connection below, so seeding the list writes nothing. With no match the
    // index is -1 and the box shows empty.
    cbValor->setCurrentIndex(IndiceDaOpcao(Parametro->Opcoes, valor));
    cbValor->setGeometry(500, 12, 200, cbValor->sizeHint().height());
    // only the user's choices change the value: an unmatched stored value
    // stays as it was
    connect(cbValor, &QComboBox::currentTextChanged, this, [this](const QString &texto) { Parametro->Valor = texto; });
}

// The scan continues after a hit, so with options {"S","N","s"} and value "s" the result is 2.
int TParamItem::IndiceDaOpcao(const QStringList &opcoes, const QString &valor)
{
    int indice = -1;
    for (int i = 0; i < opcoes.size(); ++i)
        if (opcoes.at(i).compare(valor, Qt::CaseInsensitive) == 0)
            indice = i;
    return indice;
}

bool TParamItem::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double-click so the label does nothing else with it.
    if (watched == lbNome && event->type() == QEvent::MouseButtonDblClick) {
        CopiarReferencia();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TParamItem::CopiarReferencia()
{
    // The tooltip already reads "Grupo: X", so the clipboard gets "Parâmetro Grupo: X Param: NAME
    // que DESCRIPTION".
    QApplication::clipboard()->setText(QStringLiteral("Parâmetro ") + lbNome->toolTip() + QStringLiteral(" Param: ")
                                       + lbNome->text() + QStringLiteral(" que ") + lbDescricao->text());
    // The name turns blue to show that it was copied.
    QPalette cor = lbNome->palette();
    cor.setColor(QPalette::WindowText, Qt::blue);
    lbNome->setPalette(cor);
}
