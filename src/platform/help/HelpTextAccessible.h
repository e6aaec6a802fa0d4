#pragma once
// What assistive technology reads of the help text: a read-only document named for its
// topic, its text through the text interface (words, lines and sentences from the layout),
// and each link a child with the link role, the hyperlink interface (its text, target and
// place in the text) and actions to follow it or select it.
void UseHelpTextAccessibility();
