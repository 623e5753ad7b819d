// The machine configuration file "vbq.ini" beside the executable, read in three passes at start-up
// (stand-alone, machine, user) and the machine pass again whenever the settings are saved.
#pragma once

int GetStandAlone();   // 1 when "standalone yes" was found, else 0
int LoadVbqIni();      // port, memory limit, partitions, log directory, plugins; 0
int LoadVbqUserIni();  // echo mask, log file, run-time checks, network, 3D hardware, developer mode; 0
