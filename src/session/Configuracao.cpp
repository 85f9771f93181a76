/*
 * Holds the installation settings read from an ini file, as a flat hash keyed by upper-cased
 * "SECTION/KEY", plus a few sections kept whole. Two static catalogues list each entry's section,
 * key, type and default. Ler walks a catalogue in order, converts each value by its type and
 * stores it, numbering any repeated key. LerSecoes stores whole sections separately. Valor and
 * Contem build their keys with the same Nome as Ler, so reading and lookup agree on case and
 * numbering.
 */
#include "session/Configuracao.h"

#include "platform/core/Conversions.h"
#include "platform/core/IniFile.h"

using T = TConfiguracao::Tipo;

// A function-local static, built on the first call and then shared by reference. Entry order
// matters: a section/key listed twice is stored the second time as occurrence 2, so moving entries
// changes which value ends up under "#2".
const QVector<TConfiguracao::Entrada> &TConfiguracao::CatalogoInicial()
{
    static const QVector<Entrada> catalogo = {
        {"Banco", "Banco", T::Texto, "ERRO"},
        {"Banco", "VersaoFirebird", T::Texto, "2.5"},
        {"OBS", "Linhas", T::InteiroViaTexto, "0"},
        {"OBS", "CaracteresLinha", T::InteiroViaTexto, "0"},
        {"MovtoLancto", "ForCli", T::Texto, "ERRO"},
        {"Lancamento", "Add", T::Texto, "ADDERRO"},
        {"Lancamento", "AddRec", T::Texto, "ADDERRO"},
        // whole numbers, converted only at the end and only when not "INTERRO"
        {"Intervalo Dias Dup", "Dias", T::Texto, "INTERRO"},
        {"Intervalo Dias Dup", "DiasDeAte", T::Texto, "INTERRO"},
        {"Paths", "DB", T::Texto, "PATHERROR"},
        {"Paths", "DB_FABRICA", T::Texto, "PATHERROR"},
        {"Paths", "DBCEP", T::Texto, "PATHERROR"},
        {"Paths", "DB_CATALOGO", T::Texto, "PATHERROR"},
        {"Paths", "DB_XML", T::Texto, "PATHERROR"},
        {"Paths", "DBCons", T::Texto, "PATHCONSERROR"},
        {"Intervalo Dias Dup", "DtBaseProrr", T::Inteiro, "0"},
        {"QuitacaoDup", "Juros", T::Texto, "S"},
        {"QuitacaoDup", "Desconto", T::Texto, "S"},
        {"QuitacaoDup", "Despesa", T::Texto, "S"},
        {"TamanhoGrade", "Tamanho", T::Inteiro, "25"},
        {"Diferenca", "Maxima", T::Decimal, "0"},
        {"Grade", "ComGrade", T::Texto, "S"},
        {"CabecPad", "TituloRel", T::Texto, " "},
        {"FilialPadrao", "FilialPad", T::Texto, ""},
        {"FilialPadrao", "FilialPad2", T::Texto, ""},
        {"FilialPadrao", "FilialPad3", T::Texto, ""},
        {"FilialPadrao", "FilialPad4", T::Texto, ""},
        {"AvisoDeb", "Situacao", T::Texto, "00"},
        {"AvisoDeb", "DiasLimite", T::Inteiro, "0"},
        {"GradePedVend", "Grade", T::Texto, "S"},
        {"GrupoSolado", "GrupoSd", T::Texto, "08"},
        {"GrupoSalto", "Salto", T::Texto, "09"},
        {"UsaGradePad", "Gradepad", T::Texto, ""},
        {"DirRelato", "Pasta", T::Texto, "C:\\Temp"},
        {"Estoque", "Negativo", T::Texto, "N"},
        {"PADRONIZACAO", "CODAUTOINC", T::Flag, "S"},
        {"BancoNota", "Banco", T::Texto, ""},
        {"BancoNota", "Sit", T::Texto, ""},
        {"NotaEntrada", "Situacao", T::Texto, ""},
        {"NotaEntrada", "TIPO_DOCTO", T::Texto, ""},
        {"SerieNota", "Serie", T::Texto, "1"},
        {"PEDVENDA", "NUM_AUTOMATICO", T::Flag, "S"},
        {"PEDVENDA", "CADPRODFORADELINHA", T::Texto, "N"},
        {"GERAL", "EXIBE_FOTO", T::Flag, "S"},
        {"AtualizaProducao", "TipodeAtualizacao", T::Inteiro, "2"},
        {"AtualizaProducao", "ObrigatorioSetorAnterior", T::Texto, "S"},
        {"QtdeMAXPadroniz", "NPadroniz", T::Inteiro, "6"},
        {"QtdeMPFprod", "Nlinhas", T::Inteiro, "30"},
        {"QtdeMPFprod", "Ncolunas", T::Inteiro, "2"},
        {"RelatorioZenvik", "Duplicatas", T::Texto, ""},
        {"RelatorioZenvik", "FichaProd", T::Texto, ""},
        {"RelatorioZenvik", "FichaAux", T::Texto, ""},
        {"RelatorioZenvik", "FichaComp", T::Texto, ""},
        {"RelatorioZenvik", "RotuloCaixa", T::Texto, ""},
        {"RelatorioZenvik", "EtiqAvulsa", T::Texto, ""},
        {"RelatorioZenvik", "EtiqColetiva", T::Texto, ""},
        {"RelatorioZenvik", "EtiqIndiv", T::Texto, ""},
        {"RelatorioZenvik", "Rconserto", T::Texto, ""},
        {"RelatorioZenvik", "FichaTecnica", T::Texto, ""},
        {"RelatorioZenvik", "Etiquetas", T::Texto, ""},
        {"RelatorioZenvik", "NotaFiscal", T::Texto, ""},
        {"RelatorioZenvik", "Orcamento", T::Texto, ""},
        {"RelatorioZenvik", "RankVendas", T::Texto, ""},
        {"RelatorioZenvik", "RankVLinha", T::Texto, ""},
        {"RelatorioZenvik", "MalaDireta", T::Texto, ""},
        {"RelatorioZenvik", "PastaFotos", T::Texto, ""},
        {"EmissNota", "NumLinhas", T::Inteiro, "3"},
        {"EmissNota", "TamLinha", T::Inteiro, "30"},
        {"EmissNota", "NumLinhasExt", T::Inteiro, "5"},
        {"EmissNota", "TamLinhaExt", T::Inteiro, "100"},
        {"EmissNota", "NumDups", T::Inteiro, "3"},
        {"EmissNota", "ImprimirDireto", T::Texto, ""},
        {"DescrProdNF", "Descr", T::Texto, ""},
        {"DirEmissNota", "Emitidas", T::Texto, ""},
        {"DirEmissNota", "Salvas", T::Texto, ""},
        {"DirEmissNota", "Orcamento", T::Texto, ""},
        {"UsarSubFicha", "TemSubFicha", T::Texto, "S"},
        {"NotaEntrada", "Diferenca", T::Decimal, "0"},
        {"AvisoDeb", "QuitarDups", T::Flag, "S"},
        {"AvisoDeb", "Carteira", T::Texto, "C"},
        {"PastaContabil", "PastaCont", T::Texto, " "},
        {"CodigoDaEmpresa", "CodEmpresa", T::Texto, " "},
        {"UsarSubFicha", "TemSubFicha", T::Texto, "S"},
        {"PedAutoriz", "AutorizPed", T::Texto, " "},
        {"TipoPvNF", "TipoPV", T::Texto, ""},
        {"TipoPvNF", "PercAbat", T::Decimal, "0"},
        {"GradeFichaProd", "GradeProd", T::Texto, ""},
        {"CadCores", "CodAuto", T::Texto, "N"},
        {"FichaAuxiliar", "MudaPagina", T::Texto, "S"},
        {"PROD_ESTOQUE", "FILIAL", T::Inteiro, "100"},
    };
    return catalogo;
}

const QVector<TConfiguracao::Entrada> &TConfiguracao::CatalogoFinal()
{
    // Same entry form as the initial catalogue, but read by a separate Ler call.
    static const QVector<Entrada> catalogo = {
        {"MPCorOuCor", "RelBarras", T::Inteiro, "1"},
        {"MPCorOuCor", "EtiqIndiv", T::Inteiro, "1"},
        {"AvisoDeb", "SitQ", T::Texto, "10"},
        {"PathFigura", "pathF", T::Texto, ""},
    };
    return catalogo;
}

const QStringList &TConfiguracao::SecoesLista()
{
    // These names are stored upper-cased by LerSecoes, which lets Secao find them in any case.
    static const QStringList secoes = {QStringLiteral("TiposNSai"), QStringLiteral("BloqueioCliente"),
                                       QStringLiteral("SituacaoItemPedidoVenda")};
    return secoes;
}

// Example: ("Grade", "ComGrade", 1) gives "GRADE/COMGRADE", and occurrence 2 gives
// "GRADE/COMGRADE#2". Occurrences of 1 or less get no suffix.
QString TConfiguracao::Nome(const QString &secao, const QString &chave, int ocorrencia)
{
    // Upper-casing both parts makes lookups ignore the case of the section and the key.
    QString nome = secao.toUpper() + QLatin1Char('/') + chave.toUpper();
    if (ocorrencia > 1)
        nome += QLatin1Char('#') + QString::number(ocorrencia);
    return nome;
}

void TConfiguracao::Ler(const IniFile &ini, const QVector<Entrada> &entradas)
{
    for (const Entrada &e : entradas) {
        const QString secao = QString::fromLatin1(e.secao);
        const QString chave = QString::fromLatin1(e.chave);
        const QString padrao = QString::fromLatin1(e.padrao);
        QVariant valor;
        switch (e.tipo) {
        case Tipo::Texto:
            valor = ini.readString(secao, chave, padrao);
            break;
        case Tipo::Inteiro:
            // The default goes through toInt, so a default that is not a number would become 0.
            valor = ini.readInteger(secao, chave, padrao.toInt());
            break;
        case Tipo::Decimal:
            valor = ini.readFloat(secao, chave, padrao.toDouble());
            break;
        case Tipo::Flag:
            // A flag is true only for exactly "S"; "s" or "SIM" read as false.
            valor = ini.readString(secao, chave, padrao) == QLatin1String("S");
            break;
        case Tipo::InteiroViaTexto:
            // The value is read as text and then converted by StrToInt; the header says a value
            // that is not a whole number raises EConvertError.
            valor = Conversions::StrToInt(ini.readString(secao, chave, padrao));
            break;
        }
        // This finds the first free occurrence number. UsarSubFicha/TemSubFicha appears twice in
        // CatalogoInicial, so its second read lands under "USARSUBFICHA/TEMSUBFICHA#2". Reading
        // the same catalogue again adds further occurrences rather than overwriting.
        int ocorrencia = 1;
        while (m_valores.contains(Nome(secao, chave, ocorrencia)))
            ++ocorrencia;
        m_valores.insert(Nome(secao, chave, ocorrencia), valor);
    }
}

void TConfiguracao::LerSecoes(const IniFile &ini)
{
    for (const QString &secao : SecoesLista())
        m_secoes.insert(secao.toUpper(), ini.readSectionValues(secao));
}

QVariant TConfiguracao::Valor(const QString &secao, const QString &chave, int ocorrencia) const
{
    // A name that was never read gives an invalid QVariant, which Texto turns into an empty
    // string.
    return m_valores.value(Nome(secao, chave, ocorrencia));
}

bool TConfiguracao::Contem(const QString &secao, const QString &chave) const
{
    // Only the first occurrence is checked.
    return m_valores.contains(Nome(secao, chave, 1));
}
