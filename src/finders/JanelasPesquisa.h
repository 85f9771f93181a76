#pragma once

// Registers the search windows this program has with the finder registry,
// so that lookup edits can open them by class name.
void RegistrarJanelasPesquisa();
