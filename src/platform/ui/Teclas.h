#pragma once

class QFocusEvent;
class QKeyEvent;
class QWidget;

// Key and focus questions every window asks the same way.
namespace Teclas {

// Enter from the main keyboard (Return) or from the numeric keypad (Enter,
// which carries the keypad modifier), alone or with Shift. With Ctrl, Alt or
// Meta it is some other command.
bool EhEnter(const QKeyEvent *tecla);

// True when the focus left the widget for another control of its own
// window. A window deactivated (another program, a message box, a search
// window the control itself opened) or a popup taking the focus is not the
// user moving on, so checks run on leaving a control wait for a real move.
bool FocoFoiParaOutroControle(const QWidget *widget, const QFocusEvent *evento);

} // namespace Teclas
