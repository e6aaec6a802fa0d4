// The download of one result's page.
#include "app/Fwebscan.h"

void TFhtmlscanner::Downloadfile1Click(QObject*) {}
