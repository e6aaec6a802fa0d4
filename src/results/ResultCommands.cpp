// The commands on the result list.
#include "app/Fwebscan.h"

void TFhtmlscanner::SaveItemClick(QObject*) {}
void TFhtmlscanner::SaveTrue1Click(QObject* Sender) {
    SaveFromListBox(Sender);
}
void TFhtmlscanner::SaveFalse1Click(QObject* Sender) {
    SaveFromListBox(Sender);
}
void TFhtmlscanner::SaveFromListBox(QObject*) {}
void TFhtmlscanner::SaveSelected1Click(QObject*) {}
void TFhtmlscanner::ResultMenuClick(QObject*) {}
void TFhtmlscanner::Copy1Click(QObject*) {}
