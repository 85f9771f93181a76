/*
 * Builds the fixed search setups chosen by number and reads their column descriptors. A descriptor
 * is a run of items, each ended by "=", of the form Caption[Field:KIN|width/order], where the
 * parts after the kind are optional. LerCampos turns each item into one TCampoPesquisa.
 * PesquisaPadrao returns, for a code, a title and a Configuracao list whose first line is the
 * descriptor and whose next lines are the SELECT statement. A few setups also set Acesso or mark
 * an empty statement line with an IN-list opening (LinhaFiliais, PrefixoFiliais).
 */
#include "finders/ConfiguracaoPesquisa.h"

// Each pass takes the item from inicio up to the next "=" and then starts after it. Text after the
// last "=" is therefore ignored, and an empty descriptor, or one with no "=", gives an empty list.
TArrFields LerCampos(const QString &descritor)
{
    TArrFields campos;
    qsizetype inicio = 0;
    for (qsizetype fim = descritor.indexOf(QLatin1Char('=')); fim >= 0;
         inicio = fim + 1, fim = descritor.indexOf(QLatin1Char('='), inicio)) {
        const QString item = descritor.mid(inicio, fim - inicio + 1); // with its "="
        TCampoPesquisa c;
        const qsizetype abre = item.indexOf(QLatin1Char('['));
        const qsizetype doisPontos = item.indexOf(QLatin1Char(':'));
        const qsizetype barra = item.indexOf(QLatin1Char('|'));
        const qsizetype fecha = item.indexOf(QLatin1Char(']'));
        // Trace of "Nome[Nome_RE:STR]=" (18 characters): "[" is at 4, ":" at 12, "]" at 16, and
        // there is no "|". Caption is "Nome" and Tipo is "STR". By the branch below, Campo runs
        // from 5 up to 18 - 6 = 12, giving "Nome_RE". Without "[", the caption is the item minus
        // its "=".
        c.Caption = abre >= 0 ? item.left(abre) : item.chopped(1);
        // Tipo takes the three characters after ":", so a longer kind is cut to three.
        if (doisPontos >= 0)
            c.Tipo = item.mid(doisPontos + 1, 3);
        // With a "|", the field runs from "[" to ":", and the width runs from "|" to the next "/"
        // after it, or to "]" when there is none. Each part is left empty when its signs are
        // missing or out of order.
        if (barra >= 0) {
            if (abre >= 0 && doisPontos > abre)
                c.Campo = item.mid(abre + 1, doisPontos - abre - 1);
            const qsizetype barraOrdem = item.indexOf(QLatin1Char('/'), barra);
            const qsizetype fimLargura = barraOrdem >= 0 ? barraOrdem : fecha;
            if (fimLargura > barra)
                c.Largura = item.mid(barra + 1, fimLargura - barra - 1);
        } else if (abre >= 0 && item.size() - 6 > abre) {
            // the item ends with ":" + kind + "]=": a "/" in the caption
            // does not disturb the field
            c.Campo = item.mid(abre + 1, item.size() - 6 - abre - 1);
        }
        // The first "/" of the whole item, caption included, starts Ordem, which ends before "]".
        const qsizetype primeiraBarra = item.indexOf(QLatin1Char('/'));
        if (primeiraBarra >= 0 && fecha > primeiraBarra)
            c.Ordem = item.mid(primeiraBarra + 1, fecha - primeiraBarra - 1);
        // Every item gives an entry, even one with no "[" that has only a caption.
        campos.append(c);
    }
    return campos;
}

namespace {

// Shared by the three representative searches, codes 1, 2 and 6.
const QString Representantes = QStringLiteral("Nome[Nome_RE:STR]=CNPJ/CPF[cnpj_RE:STR]=Código[cod_RE:INT]=");
// Shared by codes 7 and 39, which differ only in their WHERE line.
const QString ContasContabeis = QStringLiteral("Código[cod_CC:STR]=Descricao[DESC_CC:STR]=");

TPesquisaPadrao entrada(const char *titulo, const QString &descritor, QStringList linhas)
{
    TPesquisaPadrao p;
    p.Titulo = QString::fromUtf8(titulo);
    p.Configuracao << descritor << linhas;
    return p;
}

// Each caller gets the same descriptor, columns and table; only the WHERE line passed in differs,
// and it is read as Latin-1.
TPesquisaPadrao representantes(const char *titulo, const char *condicao)
{
    return entrada(titulo, Representantes,
                   {QStringLiteral("SELECT Cod_RE, Nome_RE, CNPJ_RE"), QStringLiteral("FROM REPRESENTANTE"),
                    QString::fromLatin1(condicao)});
}

// The caption of the first column is passed in and the rest of the descriptor is fixed; the
// statement lines are moved into the entry.
TPesquisaPadrao fornecedores(const char *titulo, const char *campo, QStringList linhas)
{
    return entrada(titulo,
                   QString::fromUtf8(campo)
                       + QStringLiteral("[nome:STR]=CNPJ/CPF[cnpj_FO:STR]=Fantasia[fantas_fo:STR]=Cidade[cidade:STR]="
                                        "UF[UF:STR]=Rua[rua:STR]=Bairro[bairro:STR]=Código[codigo:INT]="),
                   std::move(linhas));
}

// Used for setups whose statement is exactly one SELECT line and one FROM line.
TPesquisaPadrao simples(const char *titulo, const char *descritor, const char *select, const char *from)
{
    return entrada(titulo, QString::fromUtf8(descritor), {QString::fromUtf8(select), QString::fromUtf8(from)});
}

} // namespace

// Codes with no case (5, negatives and any above 42) fall to the default.
TPesquisaPadrao PesquisaPadrao(int codigo)
{
    switch (codigo) {
    case 0:
        return simples("Procura por cliente",
                       "Nome[nome_CL:STR]=CNPJ/CPF[cgc_CL:STR]=Cidade[cidade_CL:STR]=UF[UF_CL:STR]=Rua[rua_CL:STR]="
                       "Código[cod_CL:INT]=",
                       "SELECT cod_CL, nome_CL, cgc_CL, cidade_CL, uf_CL, rua_CL", "FROM CLIENTE");
    case 1:
        // Codes 1, 2 and 6 differ only in the IDENTIFIC_RE values their WHERE line accepts.
        return representantes("Procura por representante", "WHERE IDENTIFIC_RE IN ('R', 'G')");
    case 2:
        return representantes("Procura por preposto", "WHERE IDENTIFIC_RE = 'P'");
    case 3:
        // Codes 3 and 4 read the same table and columns and differ in the first caption; only code
        // 4 adds a TIPO_FO filter.
        return fornecedores("Pesquisa por Fornecedor", "Fornecedor",
                            {QStringLiteral("SELECT Codigo, CNPJ_FO, Nome, fantas_fo,Cidade, uf, Rua, Bairro"),
                             QStringLiteral("FROM FORNECEDOR")});
    case 4:
        return fornecedores("Pesquisa por Transportadora", "Transportadora",
                            {QStringLiteral("SELECT Codigo, CNPJ_FO, Nome, fantas_fo, Cidade, uf, Rua, Bairro"),
                             QStringLiteral("FROM FORNECEDOR"), QStringLiteral("WHERE TIPO_FO = 'TR'")});
    case 6:
        return representantes("Procura por Gerente", "WHERE IDENTIFIC_RE = 'G'");
    case 7:
        return entrada("Pesquisa por Conta Contabil", ContasContabeis,
                       {QStringLiteral("select COD_CC, DESC_CC"), QStringLiteral("from contacontabil")});
    case 8:
        // Only the lot is selected, and GROUP BY lists each lot once.
        return entrada("Pesquisa por Lote", QStringLiteral("Lote[lote_po:STR]="),
                       {QStringLiteral("select p.lote_po"), QStringLiteral("from programacao p"),
                        QStringLiteral("group by p.lote_po")});
    case 9:
        return simples("Pesquisa por Setor", "Codigo[cod_se:STR]=Nome[nome_se:STR]=", "select s.cod_se, s.nome_se",
                       "from setor s");
    case 10:
        return simples("Pesquisa por Identificador",
                       "Nome[nome_cl:STR]=Codigo[cod_cl:STR]=Identificador[identificador_cl:STR]=",
                       "select c.cod_cl, c.nome_cl, c.identificador_cl", "from cliente c");
    case 11:
        return simples("Pesquisa por Cidades", "Cidade[nome_ci:STR]=UF[uf_ci:STR]=", "select c.nome_ci, c.uf_ci",
                       "from cidade c");
    case 12:
        return simples("Pesquisa por UFs", "UF[uf_uf:STR]=Descrição[desc_uf:STR]=", "select u.uf_uf, u.desc_uf",
                       "from ufs u");
    case 13: {
        // This is the only setup that sets Acesso.
        TPesquisaPadrao p = simples("Pesquisa por Usuários", "NOME[NOME_US:STR]=", "select u.nome_us", "from usuarios u");
        p.Acesso = true;
        return p;
    }
    case 14:
        // Built with entrada because the statement has a third line, a WHERE, that simples cannot
        // take.
        return entrada("Pesquisa por Ação de Manutenção Preventiva.",
                       QStringLiteral("Código[ID_MP:INT]=Descrição[DESCRICAO_MP:STR]="),
                       {QStringLiteral("SELECT ID_MP, DESCRICAO_MP"), QStringLiteral("FROM MANUTENCAO_PREVENTIVA_TABELA"),
                        QStringLiteral("WHERE TIPO_MP = 'A'")});
    case 15: {
        // The statement ends in an empty line at index 4 of Configuracao, counting the descriptor
        // as 0. LinhaFiliais points at that line. PrefixoFiliais opens an IN list on FILIAL_CO
        // that begins with AND, since the lines above already hold a WHERE.
        TPesquisaPadrao p = entrada(
            "Pesquisa por Contas",
            QStringLiteral("Código[cod_CO:STR]=Banco[desc_TA:STR]=Agência[agencia_CO:STR]=Dg[digito_Ag_CO:STR]="
                           "Conta[conta_CO:STR]=Dg[digito_CO_CO:STR]=Descrição[descricao_CO:STR]="
                           "Desativado[desativa_CO:STR]="),
            {QStringLiteral("SELECT cod_CO, desc_TA, agencia_CO, digito_AG_CO, conta_CO, digito_CO_CO, descricao_CO, "
                            "desativa_CO"),
             QStringLiteral("FROM Conta c, Tabela t WHERE c.banco_CO = t.cod_TA"), QStringLiteral("AND t.num_TA = '50'"),
             QString()});
        p.LinhaFiliais = 4;
        p.PrefixoFiliais = QStringLiteral("AND FILIAL_CO IN (");
        return p;
    }
    case 16:
        return simples("Pesquisa por Facas", "Código[cod_fc:STR]=Descrição[descricao_fc:STR]=",
                       "SELECT cod_fc, descricao_fc", "FROM faca");
    case 17:
        // DISTINCT lists each (cfop_cf, natoper_cf) pair once.
        return simples("Pesquisa por Cfop", "Código[cfop_cf:STR]=Descrição[natoper_cf:STR]=",
                       "SELECT distinct cfop_cf, natoper_cf", "FROM cfop");
    case 18:
        // The table filter rides in the FROM line, so simples still fits.
        return simples("Pesquisa por Formas", "Forma[DESC_TA:STR]=", "SELECT DESC_TA",
                       "FROM TABELA where NUM_TA = '10'");
    case 19:
        return simples("Pesquisa por Tipo de Documento Fiscal", "Código[cod_td:STR]=Descrição[desc_td:STR]=",
                       "SELECT cod_td, desc_td", "from tipo_docto_fiscal");
    case 20: {
        // As with code 15 the empty line comes last, here at index 3. With no WHERE above it, the
        // prefix starts one.
        TPesquisaPadrao p = entrada("Pesquisa por Filial", QStringLiteral("Código[COD_FI:STR]=Nome[NOME_FI:STR]="),
                                    {QStringLiteral("SELECT COD_FI, NOME_FI"), QStringLiteral("from  FILIAL"), QString()});
        p.LinhaFiliais = 3;
        p.PrefixoFiliais = QStringLiteral("WHERE COD_FI IN (");
        return p;
    }
    case 21:
        return simples("Pesquisa por Bloqueio de Pedido de Venda", "Código[COD_PB:STR]=Nome[DESC_PB:STR]=",
                       "SELECT COD_PB, DESC_PB", "from  PEDVENDA_BLOQUEIO");
    case 22:
        return simples("Procura por Ocorrência Bancária",
                       "Código[cod_OC:STR]=Banco[banco_OC:STR]=Descrição[descr_OC:STR]=",
                       "SELECT cod_OC, banco_OC, descr_OC", "FROM OcorrBco");
    case 23:
        // The LEFT JOIN keeps items with no matching MPRIMA row, whose description is then null.
        return simples("Pesquisa Ativo Imobilizado",
                       "Item do Ativo[MPRIMA_MA:STR]=Cód.Identificador[COD_IDENTIF_MA:STR]=Descrição[DESC_MP:STR]=",
                       "SELECT A.MPRIMA_MA, A.COD_IDENTIF_MA, M.DESC_MP",
                       "FROM MPRIMA_ATIVO_IMOB A LEFT JOIN MPRIMA M ON M.COD_MP = A.MPRIMA_MA");
    case 24:
        return simples("Pesquisa Região - IPC", "Região[DESCRICAO_RE:STR]=", "SELECT ID_RE, DESCRICAO_RE",
                       "FROM TABELA_IPC_REGIAO");
    case 25:
        return simples("Pesquisa Microregião - IPC", "Microregião[DESCRICAO_MI:STR]=", "SELECT ID_MI, DESCRICAO_MI",
                       "FROM TABELA_IPC_MICROREGIAO");
    case 26:
        return simples("Pesquisa Mesoregião - IPC", "Mesoregião[DESCRICAO_ME:STR]=", "SELECT ID_ME, DESCRICAO_ME",
                       "FROM TABELA_IPC_MESOREGIAO");
    case 27:
        return simples("Pesquisa Ajustes - C197", "Código Ajuste[COD_AJ:STR]=Descrição Ajuste[DESCR_COMPL_AJ:STR]=",
                       "SELECT COD_AJ, DESCR_COMPL_AJ", "FROM SPED_EFD_TAB_AJUSTE");
    case 28:
        return simples("Pesquisa Pictograma", "Id[ID_PI:INT]=Descrição[DESCRICAO_PI:STR]=",
                       "SELECT P.ID_PI, P.DESCRICAO_PI", "FROM PICTOGRAMA P");
    case 29:
        return simples("Pesquisa Motorista", "Nome[NOME_MT:STR]=Id[ID_MT:INT]=", "SELECT M.ID_MT, M.NOME_MT",
                       "FROM MOTORISTA M");
    case 30:
        return simples("Pesquisa Ativ. Econ. Cont. Prev.", "Código[CODIGO_AE:STR]=Descrição[DESC_AE:STR]=",
                       "SELECT M.CODIGO_AE, M.DESC_AE", "FROM ATIV_ECON_CONTPREV M");
    case 31:
        return simples("Pesquisa País", "Código[COD_PA:STR]=Nome[NOME_PA:STR]=", "SELECT COD_PA, NOME_PA", "FROM PAIS");
    case 32:
        return simples("Pesquisa Origem Pedido de Venda", "Código[COD_OR:STR]=Descrição[DESC_OR:STR]=",
                       "SELECT COD_OR, DESC_OR", "FROM PEDVENDA_ORIGEM");
    case 33:
        return simples("Pesquisa Integrador Ecommerce", "Id[ID_IN:INT]=Descrição[DESC_IN:STR]=",
                       "SELECT I.ID_IN, I.DESC_IN", "FROM E_INTEGRACAO I");
    case 34:
        return simples("Pesquisa Equipamento Produção", "Id[ID_EP:INT]=Descrição[DESC_EP:STR]=", "SELECT ID_EP, DESC_EP",
                       "FROM EQUIPAMENTO_PROD");
    case 35:
        return simples("Pesquisa Parâmetros de Faturamento em Lote", "Código[ID_LP:INT]=Descrição[DESCRICAO_LP:STR]=",
                       "SELECT ID_LP, DESCRICAO_LP", "FROM NOTASAI_LOTE_PARAMETROS");
    case 36:
        return simples("Pesquisa Série de Faturamento das Filiais",
                       "Código[ID_FF:INT]=Descrição[DESCRICAO_FF:STR]=Filial[FILIAL_FF:INT]="
                       "Série Fiscal[SERIE_FISCAL_FF:STR]=Série Acesso[SERIE_NS_FF:STR]=",
                       "SELECT ID_FF, DESCRICAO_FF, FILIAL_FF, SERIE_FISCAL_FF, SERIE_NS_FF", "FROM FILIAL_SERIE_FAT");
    case 37:
        return simples("Pesquisa Tipo Docto Título", "Código[COD_TP:STR]=Descrição[DESC_TP:STR]=", "SELECT COD_TP, DESC_TP",
                       "FROM TIPO_TITULO_CRED");
    case 38:
        return simples("Pesquisa Defeitos", "Código[COD_DE:STR]=Descrição[DESC_DE:STR]=", "SELECT COD_DE, DESC_DE",
                       "FROM DEFEITOS");
    case 39:
        // Uses the same descriptor as code 7; the extra line keeps only rows with as_cc 'A'.
        return entrada("Pesquisa por Conta Contabil Analitica", ContasContabeis,
                       {QStringLiteral("select COD_CC, DESC_CC"), QStringLiteral("from contacontabil"),
                        QStringLiteral("where as_cc = 'A'")});
    case 40:
        return simples("Pesquisa Perfil do Integrador", "Código[ID_PI:INT]=Descrição[DESCRICAO_PI:STR]=",
                       "SELECT ID_PI, DESCRICAO_PI", "FROM E_PERFIL_INTEGRACAO");
    case 41:
        return simples("Pesquisa Carteira", "Código[CODIGO_CA:STR]=Banco[BANCO_CA:STR]=Descrição[DESCRICAO_CA:STR]=",
                       "SELECT CODIGO_CA, BANCO_CA, DESCRICAO_CA", "FROM CARTEIRA");
    case 42:
        return simples("Pesquisa Funcionários", "Código[CODIGO_FU:STR]=Nome[NOME_FU:STR]=", "SELECT CODIGO_FU, NOME_FU",
                       "FROM FUNCIONARIO");
    default: {
        TPesquisaPadrao vazia;
        // Four empty lines, so the empty descriptor makes LerCampos return no columns.
        vazia.Configuracao << QString() << QString() << QString() << QString();
        return vazia;
    }
    }
}
