/* Standard report layouts (written by scripts/make-report-layouts from
   resources/reports; edit those files, not this one). */

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) VALUES (1, 'Relatório base', 'RelatorioBase2.fr3', '<report version="1" name="RelatorioBase2">
  <page name="Page1">
    <band type="pageHeader" name="PageHeader1" height="17">
      <text name="mmEmpresa" width="130" height="6" fontSize="11" bold="true">[NOME_EMPRESA]</text>
      <text name="mmPagina" left="140" width="50" height="5" hAlign="right">Página [Page] de [TotalPages]</text>
      <text name="mmTitulo" top="7" width="190" height="8" fontSize="14" bold="true">[TITULO_RELATORIO]</text>
    </band>
    <band type="pageFooter" name="PageFooter1" height="6">
      <text name="mmImpresso" width="190" height="5" fontSize="8" formatKind="date" format="dd/MM/yyyy">Impresso em [Date]</text>
    </band>
  </page>
</report>
', NULL, 1, CURRENT_TIMESTAMP, '', 5, NULL);

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) VALUES (2, 'Romaneio de Embarque', NULL, '<report version="1" name="RomaneioEmbarque" base="RelatorioBase2.fr3">
  <page name="Page1">
    <band type="reportTitle" name="ReportTitle1" height="8">
      <text name="mmData" width="190" height="6" fontSize="11">Embarques de [DATA_EMBARQUE]</text>
    </band>
    <band type="groupHeader" name="GroupHeader1" condition="frxDBDataset1.&quot;TRANSPORTADORA&quot;" dataBand="MasterData1" keepTogether="true" height="14">
      <text name="mmTransp" top="1" width="190" height="6" fontSize="11" bold="true">Transportadora: [frxDBDataset1."TRANSPORTADORA"]</text>
      <text name="hNota" top="8" width="20" height="5" bold="true">Nota</text>
      <text name="hSerie" left="21" top="8" width="10" height="5" bold="true">Série</text>
      <text name="hFilial" left="32" top="8" width="12" height="5" bold="true">Filial</text>
      <text name="hCliente" left="45" top="8" width="95" height="5" bold="true">Cliente</text>
      <text name="hVolumes" left="141" top="8" width="22" height="5" bold="true" hAlign="right">Volumes</text>
      <text name="hPares" left="164" top="8" width="26" height="5" bold="true" hAlign="right">Pares</text>
    </band>
    <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="5">
      <text name="mmNota" width="20" height="5">[frxDBDataset1."DOCTO_NS"]</text>
      <text name="mmSerie" left="21" width="10" height="5">[frxDBDataset1."SERIE_NS"]</text>
      <text name="mmFilial" left="32" width="12" height="5">[frxDBDataset1."FILIAL_NS"]</text>
      <text name="mmCliente" left="45" width="95" height="5" stretch="true">[frxDBDataset1."CODIGO_NS"] - [frxDBDataset1."NOME_NS"]</text>
      <text name="mmVolumes" left="141" width="22" height="5" hAlign="right" formatKind="number" format="#,##0">[frxDBDataset1."VOLUMES"]</text>
      <text name="mmPares" left="164" width="26" height="5" hAlign="right" formatKind="number" format="#,##0">[frxDBDataset1."PARES"]</text>
    </band>
    <band type="groupFooter" name="GroupFooter1" group="GroupHeader1" height="30">
      <text name="mmTotNotas" top="1" width="140" height="5" bold="true">Total da transportadora: [COUNT(MasterData1)] nota(s)</text>
      <text name="mmTotVolumes" left="141" top="1" width="22" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."VOLUMES")]</text>
      <text name="mmTotPares" left="164" top="1" width="26" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."PARES")]</text>
      <text name="mmAssinatura" top="16" width="120" height="5">Motorista: ______________________________________</text>
      <text name="mmPlaca" left="125" top="16" width="65" height="5">Placa: _______________</text>
      <text name="mmRecebido" top="23" width="190" height="5" fontSize="8">Recebi as mercadorias e os volumes acima relacionados.</text>
    </band>
    <band type="reportSummary" name="ReportSummary1" height="8">
      <text name="mmTotGeral" top="1" width="140" height="5" bold="true">Total geral: [COUNT(MasterData1)] nota(s)</text>
      <text name="mmGeralVolumes" left="141" top="1" width="22" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."VOLUMES")]</text>
      <text name="mmGeralPares" left="164" top="1" width="26" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."PARES")]</text>
    </band>
  </page>
  <dialog name="dpOrdenacao" caption="Ordenação" width="400" height="300">
    <control type="listbox" name="listDisp" left="8" top="8" width="170" height="220"/>
    <control type="listbox" name="listSelec" left="220" top="8" width="170" height="220"/>
    <control type="checkbox" name="cbOrdenarDecrescente" left="8" top="236" width="200" height="20" caption="Ordem decrescente"/>
    <control type="button" name="btOk" left="230" top="264" width="75" height="25" caption="OK" modalResult="ok"/>
    <control type="button" name="btCancelar" left="315" top="264" width="75" height="25" caption="Cancelar" modalResult="cancel"/>
  </dialog>
</report>
', 'frmExpedora', 1, CURRENT_TIMESTAMP, 'TRANSPORTADORA;FILIAL_NS;DOCTO_NS', 5, NULL);

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) VALUES (3, 'Embarques do Dia por Usuário', NULL, '<report version="1" name="EmbarquesPorUsuario" base="RelatorioBase2.fr3">
  <page name="Page1">
    <band type="reportTitle" name="ReportTitle1" height="8">
      <text name="mmData" width="190" height="6" fontSize="11">Embarques de [DATA_EMBARQUE]</text>
    </band>
    <band type="groupHeader" name="GroupHeader1" condition="frxDBDataset1.&quot;USUARIO_EM&quot;" dataBand="MasterData1" keepTogether="true" height="14">
      <text name="mmTransp" top="1" width="190" height="6" fontSize="11" bold="true">Usuário: [frxDBDataset1."USUARIO_EM"]</text>
      <text name="hNota" top="8" width="20" height="5" bold="true">Nota</text>
      <text name="hSerie" left="21" top="8" width="10" height="5" bold="true">Série</text>
      <text name="hFilial" left="32" top="8" width="12" height="5" bold="true">Filial</text>
      <text name="hCliente" left="45" top="8" width="60" height="5" bold="true">Cliente</text>
      <text name="hHora" left="106" top="8" width="34" height="5" bold="true">Embarque</text>
      <text name="hVolumes" left="141" top="8" width="22" height="5" bold="true" hAlign="right">Volumes</text>
      <text name="hPares" left="164" top="8" width="26" height="5" bold="true" hAlign="right">Pares</text>
    </band>
    <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="5">
      <text name="mmNota" width="20" height="5">[frxDBDataset1."DOCTO_NS"]</text>
      <text name="mmSerie" left="21" width="10" height="5">[frxDBDataset1."SERIE_NS"]</text>
      <text name="mmFilial" left="32" width="12" height="5">[frxDBDataset1."FILIAL_NS"]</text>
      <text name="mmHora" left="106" width="34" height="5" formatKind="datetime" format="dd/MM/yyyy hh:mm">[frxDBDataset1."DT_EMBARQUE_EM"]</text>
      <text name="mmCliente" left="45" width="60" height="5" stretch="true">[frxDBDataset1."CODIGO_NS"] - [frxDBDataset1."NOME_NS"]</text>
      <text name="mmVolumes" left="141" width="22" height="5" hAlign="right" formatKind="number" format="#,##0">[frxDBDataset1."VOLUMES"]</text>
      <text name="mmPares" left="164" width="26" height="5" hAlign="right" formatKind="number" format="#,##0">[frxDBDataset1."PARES"]</text>
    </band>
    <band type="groupFooter" name="GroupFooter1" group="GroupHeader1" height="9">
      <text name="mmTotNotas" top="1" width="140" height="5" bold="true">Total do usuário: [COUNT(MasterData1)] nota(s)</text>
      <text name="mmTotVolumes" left="141" top="1" width="22" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."VOLUMES")]</text>
      <text name="mmTotPares" left="164" top="1" width="26" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."PARES")]</text>
    </band>
    <band type="reportSummary" name="ReportSummary1" height="8">
      <text name="mmTotGeral" top="1" width="140" height="5" bold="true">Total geral: [COUNT(MasterData1)] nota(s)</text>
      <text name="mmGeralVolumes" left="141" top="1" width="22" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."VOLUMES")]</text>
      <text name="mmGeralPares" left="164" top="1" width="26" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."PARES")]</text>
    </band>
  </page>
  <dialog name="dpOrdenacao" caption="Ordenação" width="400" height="300">
    <control type="listbox" name="listDisp" left="8" top="8" width="170" height="220"/>
    <control type="listbox" name="listSelec" left="220" top="8" width="170" height="220"/>
    <control type="checkbox" name="cbOrdenarDecrescente" left="8" top="236" width="200" height="20" caption="Ordem decrescente"/>
    <control type="button" name="btOk" left="230" top="264" width="75" height="25" caption="OK" modalResult="ok"/>
    <control type="button" name="btCancelar" left="315" top="264" width="75" height="25" caption="Cancelar" modalResult="cancel"/>
  </dialog>
</report>
', 'frmExpedora', 1, CURRENT_TIMESTAMP, 'USUARIO_EM;DT_EMBARQUE_EM', 5, NULL);

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) VALUES (20, 'Histórico de Embarques', NULL, '<report version="1" name="HistoricoEmbarques" base="RelatorioBase2.fr3">
  <page name="Page1">
    <band type="reportTitle" name="ReportTitle1" height="8">
      <text name="mmData" width="190" height="6" fontSize="11">Embarques de [DATA_EMBARQUE] [FILTRO]</text>
    </band>
    <band type="columnHeader" name="ColumnHeader1" height="6">
      <text name="hHora" width="16" height="5" bold="true">Hora</text>
      <text name="hNota" left="17" width="17" height="5" bold="true">Nota</text>
      <text name="hSerie" left="35" width="9" height="5" bold="true">Série</text>
      <text name="hFilial" left="45" width="9" height="5" bold="true">Filial</text>
      <text name="hCliente" left="55" width="55" height="5" bold="true">Cliente</text>
      <text name="hTransp" left="111" width="45" height="5" bold="true">Transportadora</text>
      <text name="hVolumes" left="157" width="14" height="5" bold="true" hAlign="right">Vol.</text>
      <text name="hUsuario" left="172" width="18" height="5" bold="true">Usuário</text>
    </band>
    <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="5">
      <text name="mmHora" width="16" height="5" formatKind="datetime" format="hh:mm:ss">[frxDBDataset1."DT_EMBARQUE_EM"]</text>
      <text name="mmNota" left="17" width="17" height="5">[frxDBDataset1."DOCTO_NS"]</text>
      <text name="mmSerie" left="35" width="9" height="5">[frxDBDataset1."SERIE_NS"]</text>
      <text name="mmFilial" left="45" width="9" height="5">[frxDBDataset1."FILIAL_NS"]</text>
      <text name="mmCliente" left="55" width="55" height="5" wordWrap="false">[frxDBDataset1."CLIENTE"]</text>
      <text name="mmTransp" left="111" width="45" height="5" wordWrap="false">[frxDBDataset1."TRANSPORTADORA"]</text>
      <text name="mmVolumes" left="157" width="14" height="5" hAlign="right" formatKind="number" format="#,##0">[frxDBDataset1."VOLUMES"]</text>
      <text name="mmUsuario" left="172" width="18" height="5" wordWrap="false">[frxDBDataset1."USUARIO_EM"]</text>
    </band>
    <band type="reportSummary" name="ReportSummary1" height="8">
      <text name="mmTotGeral" top="1" width="150" height="5" bold="true">Total: [COUNT(MasterData1)] nota(s)</text>
      <text name="mmGeralVolumes" left="151" top="1" width="20" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."VOLUMES")]</text>
    </band>
  </page>
</report>
', 'frmHistoricoEmbarques', 1, CURRENT_TIMESTAMP, '', 5, NULL);

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) VALUES (21, 'Notas a Embarcar por Transportadora', NULL, '<report version="1" name="NotasPendentes" base="RelatorioBase2.fr3">
  <page name="Page1">
    <band type="reportTitle" name="ReportTitle1" height="8">
      <text name="mmAlerta" width="190" height="6" fontSize="10">Notas emitidas e ainda não embarcadas; * emitida há mais de [DIAS_ALERTA] dia(s)</text>
    </band>
    <band type="groupHeader" name="GroupHeader1" condition="frxDBDataset1.&quot;TRANSPORTADORA&quot;" dataBand="MasterData1" keepTogether="true" height="14">
      <text name="mmTransp" top="1" width="190" height="6" fontSize="11" bold="true">Transportadora: [frxDBDataset1."TRANSPORTADORA"]</text>
      <text name="hNota" top="8" width="30" height="5" bold="true">Nota</text>
      <text name="hEmissao" left="31" top="8" width="22" height="5" bold="true">Emissão</text>
      <text name="hDias" left="54" top="8" width="12" height="5" bold="true" hAlign="right">Dias</text>
      <text name="hCliente" left="68" top="8" width="100" height="5" bold="true">Cliente</text>
      <text name="hVolumes" left="168" top="8" width="22" height="5" bold="true" hAlign="right">Volumes</text>
    </band>
    <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="5">
      <text name="mmNota" width="30" height="5">[frxDBDataset1."NOTA"]</text>
      <text name="mmEmissao" left="31" width="22" height="5" formatKind="date" format="dd/MM/yyyy">[frxDBDataset1."EMISSAO"]</text>
      <text name="mmDias" left="54" width="12" height="5" hAlign="right">[frxDBDataset1."DIAS"]</text>
      <text name="mmAtrasada" left="66" width="2" height="5" bold="true" visible="frxDBDataset1.&quot;DIAS&quot; &gt; Number(DIAS_ALERTA)">*</text>
      <text name="mmCliente" left="68" width="100" height="5" wordWrap="false">[frxDBDataset1."CLIENTE"]</text>
      <text name="mmVolumes" left="168" width="22" height="5" hAlign="right" formatKind="number" format="#,##0">[frxDBDataset1."VOLUMES"]</text>
    </band>
    <band type="groupFooter" name="GroupFooter1" group="GroupHeader1" height="8">
      <text name="mmTotNotas" top="1" width="160" height="5" bold="true">Total da transportadora: [COUNT(MasterData1)] nota(s)</text>
      <text name="mmTotVolumes" left="168" top="1" width="22" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."VOLUMES")]</text>
    </band>
    <band type="reportSummary" name="ReportSummary1" height="8">
      <text name="mmTotGeral" top="1" width="160" height="5" bold="true">Total geral: [COUNT(MasterData1)] nota(s)</text>
      <text name="mmGeralVolumes" left="168" top="1" width="22" height="5" bold="true" hAlign="right" formatKind="number" format="#,##0">[SUM(frxDBDataset1."VOLUMES")]</text>
    </band>
  </page>
</report>
', 'frmPendentes', 1, CURRENT_TIMESTAMP, '', 5, NULL);

ALTER SEQUENCE COD_REPORTS RESTART WITH 21;
COMMIT;
