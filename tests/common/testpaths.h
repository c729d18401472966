#pragma once

// Folders of this checkout and build, for tests. Use them as values:
// QString(BEAMDESK_TEST_DATA) + "/import/square.svg" (they are not literals).
const char* beamdeskTestDataDir();
const char* beamdeskSourceDir();
const char* beamdeskAppDir();
const char* beamdeskSimExe();

#define BEAMDESK_TEST_DATA (beamdeskTestDataDir())
#define BEAMDESK_SOURCE_DIR (beamdeskSourceDir())
#define BEAMDESK_APP_DIR (beamdeskAppDir())
#define BEAMDESK_SIM_EXE (beamdeskSimExe())
