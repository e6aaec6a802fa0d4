// Drawing a result line with its picture.
#include "app/Fwebscan.h"

void TFhtmlscanner::ListBox1DrawItem(TListBox*, int, const QRect&, unsigned, TCanvas&) {}
