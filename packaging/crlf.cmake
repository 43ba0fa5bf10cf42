# Copies a text file with CRLF line ends, for the Windows zip; the sources
# keep LF. Lines that end in CRLF already are left so.
#   cmake -DINPUT=<file> -DOUTPUT=<file> -P crlf.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
