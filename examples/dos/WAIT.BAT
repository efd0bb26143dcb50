@ECHO OFF
REM Runs a command, then waits for a key so that its output can be read.
%1 %2 %3 %4 %5 %6 %7 %8 %9
PAUSE
