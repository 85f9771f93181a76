/* Demo data for a newcomer's workstation: carriers, a few hundred invoices
   over three branches and two series with items and pair counts, sales orders
   with customer order numbers, web orders with tracking numbers, and some
   invoices already shipped. */

INSERT INTO FORNECEDOR (CODIGO, NOME, FANTASIA) VALUES (10, 'TRANSPORTES RAPIDO SUL LTDA', 'RAPIDO SUL');
INSERT INTO FORNECEDOR (CODIGO, NOME, FANTASIA) VALUES (11, 'EXPRESSO SERRA GAUCHA S.A.', 'SERRA GAUCHA');
INSERT INTO FORNECEDOR (CODIGO, NOME, FANTASIA) VALUES (12, 'CORREIOS - SEDEX', 'CORREIOS');
INSERT INTO FORNECEDOR (CODIGO, NOME, FANTASIA) VALUES (13, 'JADLOG LOGISTICA S.A.', 'JADLOG');

INSERT INTO PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) VALUES ('EXPEDORA', 'DESABILITAR_SOM_MENSAGEM', 'N');
INSERT INTO PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) VALUES ('EXPEDORA', 'VALIDAR_NUMERO_PEDIDO_CLIENTE', 'S');

SET TERM ^ ;

EXECUTE BLOCK AS
    DECLARE n INTEGER = 0;
    DECLARE filial INTEGER;
    DECLARE serie VARCHAR(3);
    DECLARE docto VARCHAR(10);
    DECLARE cliente INTEGER;
    DECLARE item INTEGER;
    DECLARE itens INTEGER;
    DECLARE nome VARCHAR(60);
BEGIN
    WHILE (n < 600) DO
    BEGIN
        n = n + 1;
        filial = 1 + MOD(n, 3);
        serie = IIF(MOD(n, 5) = 0, '2', '1');
        docto = CAST(1000 + n AS VARCHAR(10));
        cliente = 5000 + MOD(n * 7, 120);
        nome = DECODE(MOD(cliente, 8),
            0, 'CALCADOS BELA VISTA LTDA', 1, 'LOJAS PASSO FIRME', 2, 'SAPATARIA CENTRAL ME',
            3, 'MAGAZINE PE NA ESTRADA', 4, 'COMERCIAL SOLA & CIA', 5, 'BOUTIQUE SALTO ALTO',
            6, 'DISTRIBUIDORA CAMINHAR', 'OUTLET DOS PES LTDA');
        INSERT INTO NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, DATA_NS, CODIGO_NS, NOME_NS, TRANSP_NS,
                             QTVOLUME_NS, CHAVE_NFE_NS)
        VALUES (:filial, :docto, :serie, DATEADD(-MOD(:n, 20) DAY TO CURRENT_DATE), :cliente,
                :nome || ' #' || :cliente, 10 + MOD(:n, 4), 1 + MOD(:n, 6),
                '43' || '2612' || LPAD(:filial, 14, '0') || '55' || LPAD(:serie, 3, '0')
                     || LPAD(:docto, 9, '0') || '1' || LPAD(MOD(:n * 7919, 99999999), 8, '0') || '0');
        itens = 1 + MOD(n, 4);
        item = 0;
        WHILE (item < itens) DO
        BEGIN
            item = item + 1;
            INSERT INTO ITENSNS (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA, PRODUTO_SA, QTDE_SA)
            VALUES (:filial, :docto, :serie, :item, 'REF' || LPAD(MOD(:n * :item, 300), 4, '0'),
                    12 * (1 + MOD(:n + :item, 10)));
        END
        /* every invoice comes from one sales order */
        INSERT INTO PEDVENDA (NUM_PV, DATA_PV, CLIENTE_PV, NUMPEDCLI_PV)
        VALUES (:n, DATEADD(-MOD(:n, 20) - 3 DAY TO CURRENT_DATE), :cliente,
                IIF(MOD(:n, 2) = 0, 'PC-' || LPAD(:n, 6, '0'), NULL));
        INSERT INTO NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP)
        VALUES (:filial, :docto, :serie, :n);
        /* web orders carry the carrier's tracking number */
        IF (MOD(n, 3) = 0) THEN
            INSERT INTO E_PEDIDOS (ID_PE, NUM_PEDVENDA_PE, TRACKING_NUMBER_PE)
            VALUES (:n, :n, 'BR' || LPAD(:n * 31, 9, '0') || 'XP');
        /* some invoices left the dock already */
        IF (MOD(n, 10) = 7) THEN
            INSERT INTO NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, USUARIO_EM)
            VALUES (:filial, :docto, :serie, DATEADD(-1 DAY TO CURRENT_TIMESTAMP), 'EXPEDICAO');
    END
    /* two sales orders of a marketplace share one customer order number */
    UPDATE PEDVENDA SET NUMPEDCLI_PV = 'MKT-778899' WHERE NUM_PV IN (17, 18);
END^

SET TERM ; ^

COMMIT;
