// Session services used by the suite's shared windows, reports and finders.

#include "platform/core/AppPaths.h"
#include "platform/core/Conversions.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "session/FecharAoSair.h"
#include "session/IbAcesso.h"
#include "session/Sistema.h"
#include "textutil/OtimizarSQL.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace {

// ---- amount in words

const std::array<const char *, 10> Unidades = {"", "Um", "Dois", "Três", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"};
// Each table is indexed by one digit, and an empty entry 0 means a zero digit writes no word.
const std::array<const char *, 10> Dezenas = {"", "Dez", "Vinte", "Trinta", "Quarenta", "Cinquenta", "Sessenta", "Setenta",
                                              "Oitenta", "Noventa"};
const std::array<const char *, 10> Centenas = {"", "Cento", "Duzentos", "Trezentos", "Quatrocentos", "Quinhentos",
                                               "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};
// Indexed by the units digit of 11 to 19. Entry 0 is unused because 10 takes "Dez" from Dezenas.
const std::array<const char *, 10> DeOnzeADezenove = {"", "Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis",
                                                      "Dezessete", "Dezoito", "Dezenove"};

// Scale words for one three-digit group; the singular is used only when the group is exactly 1.
struct Escala {
    const char *plural;
    const char *singular;
};
// Group 0 holds the cents, group 1 the units, group 2 the thousands...
const std::array<Escala, 7> Escalas = {{{"Centavos", "Centavo"},
                                        {"Reais", "Real"},
                                        {"Mil", "Mil"},
                                        {"Milhões", "Milhão"},
                                        {"Bilhões", "Bilhão"},
                                        {"Trilhões", "Trilhão"},
                                        {"Quatrilhões", "Quatrilhão"}}};

struct Grupo {
    int centena = 0;
    int dezena = 0;
    int unidade = 0;
    bool zerado() const { return centena == 0 && dezena == 0 && unidade == 0; }
    // Only a group of exactly 001 counts as singular: 1 000 000 gives "Milhão", 2 000 000 gives
    // "Milhões".
    bool singular() const { return centena == 0 && dezena == 0 && unidade == 1; }
};

// The digit's value; anything else (a minus sign, "inf") is a conversion error.
int Digito(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.digitValue();
    // The minus sign of a negative amount's text reaches this line, which is how Extenso rejects
    // negative values.
    return Conversions::StrToInt(QString(c));
}

// Appends one word, with " e" before it unless it is a hundreds word or
// nothing has been written yet.
void AcrescentarPalavra(QString &resultado, const char *palavra, bool centena)
{
    // The trimmed test keeps " e" off the first word, and hundreds words never get it; 21 gives "
    // Vinte e Um".
    if (!centena && !resultado.trimmed().isEmpty())
        resultado += QStringLiteral(" e");
    resultado += QLatin1Char(' ') + QString::fromUtf8(palavra);
}

void EscreverDigitos(QString &resultado, const Grupo &g)
{
    // "Cem" is used only for exactly 100; 101 gives " Cento e Um".
    if (g.centena > 0)
        AcrescentarPalavra(resultado,
                           g.centena == 1 && g.dezena == 0 && g.unidade == 0 ? "Cem" : Centenas[size_t(g.centena)], true);
    // Numbers from 11 to 19 take one word and return early; 10 falls through to Dezenas as "Dez".
    if (g.dezena == 1 && g.unidade > 0) {
        AcrescentarPalavra(resultado, DeOnzeADezenove[size_t(g.unidade)], false);
        return;
    }
    if (g.dezena > 0)
        AcrescentarPalavra(resultado, Dezenas[size_t(g.dezena)], false);
    if (g.unidade > 0)
        AcrescentarPalavra(resultado, Unidades[size_t(g.unidade)], false);
}

QString ComoArquivo(const QString &nome)
{
    // the query's name is the file name: keep it inside the SQL folder
    QString seguro = nome;
    // Slash, backslash and colon become underscores, so "a/b" is written as a_b.sql.
    seguro.replace(QRegularExpression(QStringLiteral("[/\\\\:]")), QStringLiteral("_"));
    return seguro;
}

void GravarLinhas(const QString &arquivo, const QStringList &linhas)
{
    QFile f(arquivo);
    // Opened in text mode and truncated, so each call replaces the previous trace.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return; // a trace that cannot be written is not worth stopping for
    for (const QString &linha : linhas)
        f.write(linha.toUtf8() + '\n');
}

} // namespace

QString TSistema::Extenso(const QString &modo, double valor)
{
    // Rounds to cents first; the comparison with 0 turns -0.0 into 0.0.
    double arredondado = Arredondar(2, valor);
    if (arredondado == 0)
        arredondado = 0; // no "-0.00"
    const QString texto = QString::number(arredondado, 'f', 2);
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    const QString inteiros = ponto < 0 ? texto : texto.left(ponto);
    const QString centavos = ponto < 0 ? QStringLiteral("00") : texto.mid(ponto + 1);

    // Counts the three-digit groups: "1234" has (4+2)/3 = 2. Seven groups or more (19 digits, from
    // 10^18 up) exceed the scale table.
    const int ultimoGrupo = int((inteiros.size() + 2) / 3);
    if (ultimoGrupo >= int(Escalas.size()))
        throw EConvertError(QStringLiteral("O valor %1 é grande demais para ser escrito por extenso").arg(texto));

    // Eight slots, so grupos[2] can be read even when only group 1 exists.
    std::array<Grupo, 8> grupos{};
    // Group 0 holds the cents as tens and units, with no hundreds.
    grupos[0] = {0, Digito(centavos.at(0)), Digito(centavos.at(1))};
    // The text is padded to whole groups: "1234" becomes "001234", so group 1 is "234" and group 2
    // is "001".
    const QString digitos = inteiros.rightJustified(ultimoGrupo * 3, QLatin1Char('0'));
    for (int g = 1; g <= ultimoGrupo; ++g) {
        const qsizetype i = (ultimoGrupo - g) * 3;
        grupos[size_t(g)] = {Digito(digitos.at(i)), Digito(digitos.at(i + 1)), Digito(digitos.at(i + 2))};
    }

    const bool moeda = modo == QLatin1String("M");
    QString resultado;
    for (int g = ultimoGrupo; g >= 0; --g) {
        const Grupo &grupo = grupos[size_t(g)];
        EscreverDigitos(resultado, grupo);
        // Zero groups get no scale word, except group 1, so 1000 in mode "M" still ends in
        // "Reais": " Um Mil Reais".
        if (grupo.zerado() && g != 1)
            continue;
        // " de" appears only when both the units and the thousands groups are zero: 1 000 000 in
        // mode "M" gives " Um Milhão de Reais".
        const QString conector = g == 1 && grupo.zerado() && grupos[2].zerado() ? QStringLiteral(" de") : QString();
        const Grupo &abaixo = grupos[size_t(std::max(g - 1, 0))];
        // An " e" follows a scale word when the next group is a round hundred: 1200 in mode "M"
        // gives " Um Mil e Duzentos Reais".
        const bool eFinal = g >= 2 && abaixo.centena > 0 && abaixo.dezena == 0 && abaixo.unidade == 0;
        QString escala;
        // Outside mode "M", groups 0 and 1 get no scale word and append only a blank.
        if (moeda || g >= 2)
            escala = QString::fromUtf8(grupo.singular() ? Escalas[size_t(g)].singular : Escalas[size_t(g)].plural);
        resultado += conector + QLatin1Char(' ') + escala + (eFinal ? QStringLiteral(" e") : QString());
    }
    return resultado;
}

QString TSistema::LerIni(const QString &secao, const QString &chave)
{
    return IniFile(AppPaths::settingsFile()).readString(secao, chave, QStringLiteral("ERRO"));
}

QString TSistema::FormatoContaContabil()
{
    // An empty cache means the mask is read again, including when the stored mask is itself empty.
    if (!MascaraContaContabil.isEmpty())
        return MascaraContaContabil;
    TSQLQuery q;
    q.SQLConnection = ConexaoDB;
    q.SQL << QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA='CONTA_CONTABIL' and PARAM_PA = 'FORMATO' ");
    q.Open();
    if (!q.Eof()) {
        MascaraContaContabil = q.FieldByName(QStringLiteral("VALOR_PA")).AsString();
        return MascaraContaContabil;
    }
    q.Close();
    // When the table has no row, the mask comes from the settings file and is inserted, so later
    // runs find it in the table.
    MascaraContaContabil = LerIni(QStringLiteral("CODIGO DE CLASSIFICACAO"), QStringLiteral("Formato"));
    q.SQL = QStringList{QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values (:GRUPO, :PARAM, :VALOR)")};
    q.ParamByName(QStringLiteral("GRUPO")).setAsString(QStringLiteral("CONTA_CONTABIL"));
    q.ParamByName(QStringLiteral("PARAM")).setAsString(QStringLiteral("FORMATO"));
    q.ParamByName(QStringLiteral("VALOR")).setAsString(MascaraContaContabil);
    q.ExecSQL();
    return MascaraContaContabil;
}

QString TSistema::FormatarContaContabil(const QString &conta)
{
    return FormatarContaContabil(conta, FormatoContaContabil());
}

QString TSistema::FormatarContaContabil(const QString &conta, const QString &mascara)
{
    // Codes with other characters, and any code under a mask without a
    // single segment, are shown as they are.
    if (mascara.size() < 2
        || std::any_of(conta.begin(), conta.end(), [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); }))
        return conta;
    QStringList segmentos;
    qsizetype posicao = 0;
    // Two mask characters are consumed per segment until the mask or the code runs out. Mask
    // "020203" turns "1102005" into "11.02.005" and "1102" into "11.02"; digits beyond the mask's
    // total width are not shown.
    for (qsizetype m = 0; mascara.size() - m >= 2 && posicao < conta.size(); m += 2) {
        qint64 tamanho = 0;
        // A mask segment that is not a number, or is zero, returns the code unchanged; a mask
        // "ERRO" therefore formats nothing.
        if (!Conversions::tryStrToInt(mascara.mid(m, 2), tamanho) || tamanho <= 0)
            return conta;
        segmentos << conta.mid(posicao, tamanho);
        posicao += tamanho;
    }
    return segmentos.join(QLatin1Char('.'));
}

bool TSistema::UsuarioNoGrupo(const QString &grupo)
{
    // Only the database-backed module can answer; any other module from FabricaAcesso gives false.
    auto *acesso = qobject_cast<TdmIbAcesso *>(dmIbAcesso);
    if (!acesso)
        return false;
    TSQLQuery *q = acesso->sqlCodGrupoUsuario;
    FecharAoSair fechar{q};
    // Closed before the parameter is set, so the new group name applies to a fresh open.
    q->Close();
    q->ParamByName(QStringLiteral("DESC_GRUPO")).setAsString(grupo);
    q->Open();
    if (q->Eof())
        return false;
    const QString codigo = q->FieldByName(QStringLiteral("CODIGO_GR")).AsString();
    // The list is kept in ascending order, so a bisection finds the code.
    const QStringList grupos = GruposUsuario.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // The bisection compares text, so the stored order must be textual: "10" comes before "9".
    return std::binary_search(grupos.begin(), grupos.end(), codigo);
}

QString TSistema::SiglaRepresentante()
{
    if (SiglaRep == QLatin1String("vazio")) {
        TSQLQuery q;
        q.SQLConnection = ConexaoDB;
        q.SQL << QStringLiteral("Select SIGLAREP from CONFIG");
        q.Open();
        // A missing row caches an empty string, which differs from "vazio", so the table is not
        // queried again.
        SiglaRep = q.Eof() ? QString() : q.FieldByName(QStringLiteral("SIGLAREP")).AsString();
    }
    return SiglaRep;
}

bool TSistema::FornecedorSincronizado(int fornecedor)
{
    // With no abbreviation, no query is run.
    if (SiglaRepresentante().isEmpty())
        return false;
    TSQLQuery q;
    q.SQLConnection = ConexaoDB;
    q.SQL << QStringLiteral("select count(*) QTDE_REG from SINC_FORNECEDORES where FORNECEDOR_SF = :FORNECEDOR");
    q.ParamByName(QStringLiteral("FORNECEDOR")).setAsInteger(fornecedor);
    q.Open();
    return q.FieldByName(QStringLiteral("QTDE_REG")).AsInteger() > 0;
}

int TSistema::QtdeNumerosGrade()
{
    const int qtde = LerParametroInteiro(QStringLiteral("PRODUTO"), QStringLiteral("QTDE_NUMEROS_GRADE"));
    // Zero, which also covers a missing or non-numeric parameter, becomes 15.
    return qtde == 0 ? 15 : qtde;
}

void TSistema::SalvarSQL(TSQLQuery *query)
{
    // A null query, or a folder that cannot be created, writes nothing.
    if (!query)
        return;
    const QString pasta = QDir(AppPaths::executableDir()).filePath(QStringLiteral("SQL"));
    if (!QDir().mkpath(pasta))
        return;
    const QString base = QDir(pasta).filePath(ComoArquivo(query->objectName()));
    // The text is written as it stands, before OtimizarSQL changes it.
    GravarLinhas(base + QStringLiteral(".sql"), query->SQL);

    // Parameter values survive the new text (the query keeps them by name).
    query->Params();
    QString otimizado = OtimizarSQL(query->SQL.join(QLatin1Char('\n')));
    // Line endings are normalised so splitting on "\n" leaves no stray "\r".
    otimizado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    query->SQL = otimizado.split(QLatin1Char('\n'));

    QStringList linhas = query->SQL;
    TParams &params = query->Params();
    if (params.Count() > 0) {
        linhas << QString() << QString() << QStringLiteral("--Parametros usados na consulta: ");
        for (int i = 0; i < params.Count(); ++i) {
            const QString linha = QStringLiteral("--") + params[i].Name() + QStringLiteral(": ") + params[i].AsString();
            // Identical lines are skipped, so two parameters with the same name and value appear
            // once.
            if (!linhas.contains(linha))
                linhas << linha;
        }
    }
    GravarLinhas(base + QStringLiteral("_Otimizado.sql"), linhas);
}
