// Opening a URL list and the search text's change.
#include "app/Fwebscan.h"

void TFhtmlscanner::OpenItemClick(QObject*) {}
void TFhtmlscanner::SearchTextChange(QObject*) {}
