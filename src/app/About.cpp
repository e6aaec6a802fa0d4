// The About command; the box itself comes with the About box.
#include "app/Fwebscan.h"

void TFhtmlscanner::About1Click(QObject*) {}
