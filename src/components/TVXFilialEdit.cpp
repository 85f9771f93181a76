/*
 * Limits the branch edit to digits and colours it by comparing its text with the authorised list.
 * When the focus moves to another control of the window and the text fails that check, the edit
 * takes the focus back and reports the error.
 */
#include "components/TVXFilialEdit.h"

#include "components/TDataFieldLink.h"
#include "components/TeclasPermitidas.h"
#include "platform/core/Exception.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Teclas.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

TVXFilialEdit::TVXFilialEdit(QWidget *parent) : QLineEdit(parent) {}

int TVXFilialEdit::Value() const
{
    bool ok = false;
    // Empty text, or a number outside the int range, fails the conversion, so Value reads 0.
    const int v = text().toInt(&ok);
    return ok ? v : 0;
}

void TVXFilialEdit::setValue(int value)
{
    setText(QString::number(value));
}

void TVXFilialEdit::keyPressEvent(QKeyEvent *event)
{
    if (!TeclasPermitidas::DigitoOuControle(event, false)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TVXFilialEdit::Colorir(const QColor &fundo, const QColor &texto)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, fundo);
    p.setColor(QPalette::Text, texto);
    setPalette(p);
}

bool TVXFilialEdit::Validar()
{
    // A newly made QPalette holds the application's default colours, which undo an earlier green
    // or red.
    const QPalette padrao = QPalette();
    // Blank text, or an empty authorised list, accepts anything and restores the default look.
    if (text().trimmed().isEmpty() || m_autorizadas.isEmpty()) {
        Colorir(padrao.color(QPalette::Base), padrao.color(QPalette::Text));
        return true;
    }
    // An exact string match, so "01" does not match an authorised "1".
    if (m_autorizadas.contains(text())) {
        Colorir(QColor(0, 255, 0), padrao.color(QPalette::Text));
        return true;
    }
    Colorir(QColor(255, 0, 0), Qt::white);
    return false;
}

void TVXFilialEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!Teclas::FocoFoiParaOutroControle(this, event) || Validar())
        return;
    // The focus comes back once the move that took it has ended.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    // The focus request is queued before the report, so it runs only once control is back in the
    // event loop.
    ErrorDisplay::show(Exception(QStringLiteral("Filial inválida.")));
}

TVXDBFilialEdit::TVXDBFilialEdit(QWidget *parent) : TVXFilialEdit(parent), m_link(new TDataFieldLink(this)) {}
