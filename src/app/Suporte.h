#pragma once

// Connects the support menu of every working window to the windows that
// serve it (version log, window parameters, tickets).
void RegistrarJanelasSuporte();
