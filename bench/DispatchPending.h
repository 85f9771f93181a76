#pragma once

class TfrmExpedora;

// The window of invoices still to ship, opened from the scan window's menu
// until its list is shown; prints "open pending: N ms" (the median of seven
// openings) and the number of invoices it listed.
int medirAberturaPendentes(TfrmExpedora *janela);
