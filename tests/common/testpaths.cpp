/*
 * Wraps the build's path macros in functions, so they are expanded only here.
 */
#include "testpaths.h"

const char* beamdeskTestDataDir() { return BEAMDESK_TEST_DATA_PATH; }
const char* beamdeskSourceDir() { return BEAMDESK_SOURCE_PATH; }
const char* beamdeskAppDir() { return BEAMDESK_APP_PATH; }
const char* beamdeskSimExe() { return BEAMDESK_SIM_PATH; }
