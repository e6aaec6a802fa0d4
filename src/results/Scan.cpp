// The scan of the URL list and its stop.
#include "app/Fwebscan.h"

void TFhtmlscanner::findbuttClick(QObject*) {}
void TFhtmlscanner::StopClick(QObject*) {}
