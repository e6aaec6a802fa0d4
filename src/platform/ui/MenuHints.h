#pragma once
// Menu items carry hints; highlighting an item of a main menu puts the long part of its
// hint into the application's hint text, an item of a pop-up menu its whole hint.
#include <QString>

class QAction;
class QMenu;

void SetActionHint(QAction* action, const QString& hint);
void WatchMenuHints(QMenu* menu, bool popup);
