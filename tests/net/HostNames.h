#pragma once
// Whether this machine resolves a host name at all: a bare system may have no hosts
// file, and a test's network namespace has no name server.
bool MachineResolves(const char* name);
