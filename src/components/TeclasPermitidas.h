#pragma once

class QKeyEvent;

// Keyboard filters shared by the suite's numeric edits. Only keys that type
// a character are judged: navigation and editing keys always pass.
namespace TeclasPermitidas {

// True when the key types nothing, or types a digit or backspace (or a
// comma when virgula is set). Pasting (Ctrl+V) counts as a character.
bool DigitoOuControle(const QKeyEvent *event, bool virgula);

} // namespace TeclasPermitidas
