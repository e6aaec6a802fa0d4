#pragma once
// Host names as the resolver takes them. Users write internationalised names (café.test)
// in the list, while the name system knows such a name only by its ASCII form
// (xn--caf-dma.test, IDNA).
#include <string>

// The ASCII form of an internationalised host name: its bytes are read as the list shows
// them (UTF-8 where valid, else Latin-1) and converted by the IDNA rules. A name of ASCII
// bytes only is returned as it stands, and so is one that has no ASCII form (a space, a
// colon with a port, an empty label), whose look-up then fails as before.
std::string AsciiHostName(const std::string& name);
