#pragma once

// Connects the report runner's e-mail export to the suite's standard e-mail
// window and to the desktop's mail client.
void RegistrarEmailRelatorios();
