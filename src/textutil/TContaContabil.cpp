/*
 * Splits accounting codes into levels using a format string of two-digit level widths.
 * carregarTextoFormato fetches that string once and caches it in m_formato, trying the parameter
 * reader first and then the settings file. CarregarFormato checks the string and derives the level
 * widths, the number of levels a given code fills exactly, the lengths and an edit mask. Formatar
 * calls CarregarFormato again with each code and then cuts the code at the levels found. Every
 * error is shown through mostrarErro and returns false before the derived fields are assigned, so
 * those fields keep their last good values.
 */
#include "textutil/TContaContabil.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "textutil/TextoUtil.h"

#include <QStringList>
#include <algorithm>

namespace {

// Passed to readString as the default, so a missing key comes back as this text and is caught by
// the comparison below; a stored format reading exactly this is refused the same way.
const QString NotFound = QStringLiteral("ERRO");
// The edit mask of a level never holds more than ten places.
constexpr int MaxMaskWidth = 10;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isTwoDigitGroup(QStringView group)
{
    return group.size() == 2 && isDigit(group.at(0)) && isDigit(group.at(1));
}

} // namespace

// With an empty reader, carregarTextoFormato goes straight to the settings file.
TContaContabil::TContaContabil(LeitorParametro lerParametro)
    : m_lerParametro(std::move(lerParametro))
{
}

bool TContaContabil::carregarTextoFormato()
{
    // Once a format is held, neither source is read again for this object's life.
    if (!m_formato.isEmpty())
        return true;
    QString formato = m_lerParametro ? m_lerParametro(QStringLiteral("COD_CONTABIL"), QStringLiteral("FORMATO")) : QString();
    if (formato.isEmpty())
        formato = IniFile(AppPaths::settingsFile())
                      .readString(QStringLiteral("CODIGO DE CLASSIFICACAO"), QStringLiteral("FORMATO"), NotFound);
    // An empty format would make every code unformattable: the same as none.
    if (formato == NotFound || Trim(formato).isEmpty()) {
        mostrarErro(QStringLiteral("Formato da conta contábil não encontrado no arquivo de parametros."));
        return false;
    }
    m_formato = formato;
    return true;
}

bool TContaContabil::CarregarFormato(const QString &codigo)
{
    if (!carregarTextoFormato())
        return false;
    // Trimming comes before the width check, so a stored "020302 " with a trailing blank counts as
    // six characters.
    m_formato = Trim(m_formato);
    // Each level takes two digits, so an odd length leaves half a group.
    if (m_formato.size() % 2 != 0) {
        mostrarErro(QStringLiteral("Formato da conta contábil inválido."));
        return false;
    }

    QVector<int> niveis;
    int soma = 0;
    int qtdNiveis = 0;
    int tamanhoCodigo = 0;
    // Trace with format "020302" and code "12345": the running sums are 2, 5 and 7. The sum 5
    // equals the code's length, so qtdNiveis becomes 2 and tamanhoCodigo becomes 5. A
    // four-character code matches no sum and leaves both at 0.
    for (qsizetype at = 0; at < m_formato.size(); at += 2) {
        const QStringView grupo = QStringView(m_formato).mid(at, 2);
        if (!isTwoDigitGroup(grupo)) {
            mostrarErro(QStringLiteral("Formato da conta contábil não é do tipo numérico."));
            return false;
        }
        niveis.append(grupo.toInt());
        soma += niveis.back();
        // A zero-width level ("00") repeats the previous sum, so the last level that matches wins.
        if (!codigo.isEmpty() && soma == codigo.size()) {
            tamanhoCodigo = soma;
            qtdNiveis = int(niveis.size());
        }
    }
    if (codigo.isEmpty()) {
        qtdNiveis = int(niveis.size());
        tamanhoCodigo = soma;
    }

    m_niveis = niveis;
    m_qtdNiveis = qtdNiveis;
    m_tamanhoCodigo = tamanhoCodigo;
    m_tamanhoPrimeiroNivel = niveis.isEmpty() ? 0 : niveis.front();
    m_tamanhoTotal = soma;
    QStringList partes;
    // For "020302" and the code "12345" the mask is "99.999;0;". A width above MaxMaskWidth is
    // capped at ten nines.
    for (int i = 0; i < qtdNiveis; ++i)
        partes.append(QString(std::min(niveis.at(i), MaxMaskWidth), QLatin1Char('9')));
    m_mascara = partes.join(QLatin1Char('.')) + QStringLiteral(";0;");
    return true;
}

QString TContaContabil::Formatar(const QString &codigo)
{
    // Any failure, including a length that ends at no level boundary (qtdNiveis 0), produces an
    // empty result.
    if (codigo.isEmpty() || !CarregarFormato(codigo))
        return {};
    QStringList partes;
    qsizetype at = 0;
    // With "020302", "12345" becomes "12.345". The code's length equals the sum of the levels
    // taken, so no characters are left over.
    for (int i = 0; i < m_qtdNiveis; ++i) {
        partes.append(codigo.mid(at, m_niveis.at(i)));
        at += m_niveis.at(i);
    }
    return partes.join(QLatin1Char('.'));
}

void TContaContabil::mostrarErro(const QString &texto) const
{
    // Every error uses this single box, titled "Erro", with one Ok button.
    MessageBox::show(QStringLiteral("Erro"), texto, QMessageBox::Critical, QMessageBox::Ok);
}
