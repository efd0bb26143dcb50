// The Linux console's mouse: a client of the gpm daemon on its control
// socket. The console reports no mouse to the program itself (gpm keeps
// its events for its clients and its own selection), so the events are
// read from gpm and become the same mouse reports as a terminal's.
#pragma once
#include <stddef.h>

#include "keydecoder.h"

enum { gpmEventSize = 28 };  // one event record as gpm writes it

// The virtual console (1-63) that the terminal is, 0 when it is none.
int virtualConsoleOf(int fd);
// Asks gpm for the console's events; false when gpm does not answer.
bool connectGpm(int console);
void disconnectGpm();
bool gpmConnected();
int gpmDescriptor();  // -1 while not connected
// The events that have arrived, as reports; returns how many were stored.
size_t readGpmReports(MouseReport* reports, size_t room);
// One event record into a report; false for a record of no use here.
bool gpmEventReport(const unsigned char (&record)[gpmEventSize], MouseReport& report);
